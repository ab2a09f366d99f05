#pragma once
// A list kept in fixed-size blocks: adding an element never moves the ones already in, so a long
// list is built without copying it over and over and without holding outgrown copies (a chapter's
// 75,000 pages would otherwise touch about three times their size). Random access and iteration
// as for a vector.
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace folio {

template <class T, size_t BlockSize = 512>
class BlockList {
public:
    template <bool Const>
    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<Const, const T*, T*>;
        using reference = std::conditional_t<Const, const T&, T&>;
        using List = std::conditional_t<Const, const BlockList, BlockList>;

        Iterator() = default;
        Iterator(List* list, size_t index) : list_(list), index_(index) {}
        operator Iterator<true>() const { return {list_, index_}; }

        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type n) const { return (*list_)[Offset(n)]; }
        Iterator& operator++() { ++index_; return *this; }
        Iterator operator++(int) { Iterator old = *this; ++index_; return old; }
        Iterator& operator--() { --index_; return *this; }
        Iterator operator--(int) { Iterator old = *this; --index_; return old; }
        Iterator& operator+=(difference_type n) { index_ = Offset(n); return *this; }
        Iterator& operator-=(difference_type n) { index_ = Offset(-n); return *this; }
        friend Iterator operator+(Iterator it, difference_type n) { return it += n; }
        friend Iterator operator+(difference_type n, Iterator it) { return it += n; }
        friend Iterator operator-(Iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.index_ == b.index_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.index_ <=> b.index_; }

    private:
        size_t Offset(difference_type n) const {
            return static_cast<size_t>(static_cast<difference_type>(index_) + n);
        }
        List* list_ = nullptr;
        size_t index_ = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t index) { return blocks_[index / BlockSize][index % BlockSize]; }
    const T& operator[](size_t index) const { return blocks_[index / BlockSize][index % BlockSize]; }
    T& back() { return (*this)[size_ - 1]; }
    const T& back() const { return (*this)[size_ - 1]; }

    void push_back(T&& value) {
        if (size_ % BlockSize == 0) {
            blocks_.emplace_back().reserve(BlockSize);
        }
        blocks_.back().push_back(std::move(value));
        ++size_;
    }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }

    iterator begin() { return {this, 0}; }
    iterator end() { return {this, size_}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

private:
    // Each block is reserved to its full size once, so it never reallocates.
    std::vector<std::vector<T>> blocks_;
    size_t size_ = 0;
};

}  // namespace folio
