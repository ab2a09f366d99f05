#pragma once
// Pools of reusable scratch collections, so that code parsing and evaluating on every page
// turn allocates nothing once warm. One pool per collection type, each a thread-safe
// last-in first-out stack of released collections, with a small lock-free front per thread.
// A `Pooled` handle gives its collection back (cleared, capacity kept) when it goes out of
// scope, also when an exception unwinds.

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace folio {

template <class TCollection>
class Pooled;

class CollectionCache {
public:
    template <class TCollection, class TElement>
    struct InnerCache {
        // Each thread keeps up to LOCAL_LIMIT released collections of its own, taken again
        // without a lock; more go to the shared stack. A thread's own go with it when it ends.
        static constexpr size_t LOCAL_LIMIT = 16;

        static std::unique_ptr<TCollection> Take() {
            std::unique_ptr<TCollection> collection;
            if (!local.empty()) {
                collection = std::move(local.back());
                local.pop_back();
            } else {
                std::lock_guard lock(mutex);
                if (!stack.empty()) {
                    collection = std::move(stack.back());
                    stack.pop_back();
                }
            }
            if (!collection) {
                return std::make_unique<TCollection>();
            }
            if (!collection->empty()) {
                throw std::logic_error("Collection is used after release");
            }
            return collection;
        }

        static void Give(std::unique_ptr<TCollection> collection) {
            collection->clear();
            if (local.size() < LOCAL_LIMIT) {
                local.push_back(std::move(collection));
                return;
            }
            std::lock_guard lock(mutex);
            stack.push_back(std::move(collection));
        }

        // Released collections this thread can take: its own and the shared ones.
        static size_t PooledCount() {
            std::lock_guard lock(mutex);
            return local.size() + stack.size();
        }

        static inline std::mutex mutex;
        static inline std::vector<std::unique_ptr<TCollection>> stack;
        static inline thread_local std::vector<std::unique_ptr<TCollection>> local;
    };

    template <class T>
    static Pooled<std::vector<T>> GetList();
    // A list holding a copy of `copyFrom`; when the source knows its size the capacity is
    // raised to it first.
    template <class T, class Range>
    static Pooled<std::vector<T>> GetList(const Range& copyFrom);
    // Stacks are lists used from the back.
    template <class T>
    static Pooled<std::vector<T>> GetStack() {
        return GetList<T>();
    }
    template <class T>
    static Pooled<std::unordered_set<T>> GetSet();
    template <class K, class V>
    static Pooled<std::unordered_map<K, V>> GetDictionary();

    template <class TCollection>
    static void Release(Pooled<TCollection>&& collection) {
        Pooled<TCollection> released(std::move(collection));
    }
};

template <class TCollection>
class Pooled {
public:
    using Cache = CollectionCache::InnerCache<TCollection, typename TCollection::value_type>;

    Pooled() : collection_(Cache::Take()) {}
    Pooled(Pooled&& other) noexcept = default;
    Pooled& operator=(Pooled&& other) noexcept {
        if (this != &other) {
            GiveBack();
            collection_ = std::move(other.collection_);
        }
        return *this;
    }
    Pooled(const Pooled&) = delete;
    Pooled& operator=(const Pooled&) = delete;
    ~Pooled() { GiveBack(); }

    TCollection& operator*() { return *collection_; }
    const TCollection& operator*() const { return *collection_; }
    TCollection* operator->() { return collection_.get(); }
    const TCollection* operator->() const { return collection_.get(); }

private:
    void GiveBack() {
        if (collection_) {
            Cache::Give(std::move(collection_));
        }
    }

    std::unique_ptr<TCollection> collection_;
};

template <class T>
Pooled<std::vector<T>> CollectionCache::GetList() {
    return Pooled<std::vector<T>>();
}

template <class T, class Range>
Pooled<std::vector<T>> CollectionCache::GetList(const Range& copyFrom) {
    Pooled<std::vector<T>> list;
    if constexpr (requires { copyFrom.size(); }) {
        if (list->capacity() < copyFrom.size()) {
            list->reserve(copyFrom.size());
        }
    }
    for (const auto& element : copyFrom) {
        list->push_back(element);
    }
    return list;
}

template <class T>
Pooled<std::unordered_set<T>> CollectionCache::GetSet() {
    return Pooled<std::unordered_set<T>>();
}

template <class K, class V>
Pooled<std::unordered_map<K, V>> CollectionCache::GetDictionary() {
    return Pooled<std::unordered_map<K, V>>();
}

}  // namespace folio
