#pragma once
// Memory handed out in reused blocks and given back all at once. Used where many small
// objects share one lifetime: the nodes of one expression evaluation, the texts of one loaded
// chapter. Reset keeps the blocks, so a warm arena allocates nothing. Objects placed here are
// never destroyed one by one, so they must be trivially destructible.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace folio {

class Arena {
public:
    explicit Arena(size_t blockSize = 4096) : blockSize_(blockSize) {}

    template <class T, class... Args>
    T* New(Args&&... args) {
        static_assert(std::is_trivially_destructible_v<T>, "arena objects are never destroyed");
        void* memory = Allocate(sizeof(T), alignof(T));
        return ::new (memory) T(std::forward<Args>(args)...);
    }

    // A copy of `text` that lives until the next Reset.
    std::string_view CopyText(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        char* memory = AllocateText(text.size());
        std::memcpy(memory, text.data(), text.size());
        return {memory, text.size()};
    }

    // Room for `size` characters that live until the next Reset.
    char* AllocateText(size_t size) { return static_cast<char*>(Allocate(size, 1)); }

    void Reset() {
        block_ = 0;
        offset_ = 0;
    }

private:
    struct Block {
        std::unique_ptr<std::byte[]> memory;
        size_t size;
    };

    void* Allocate(size_t size, size_t alignment) {
        while (true) {
            if (block_ < blocks_.size()) {
                Block& block = blocks_[block_];
                size_t aligned = (offset_ + alignment - 1) & ~(alignment - 1);
                if (aligned + size <= block.size) {
                    offset_ = aligned + size;
                    return block.memory.get() + aligned;
                }
                if (offset_ != 0) {
                    ++block_;
                    offset_ = 0;
                    continue;
                }
            }
            // No block, or an empty one too small for this request: put a fitting one here.
            size_t size_needed = size + alignment;
            size_t blockSize = size_needed > blockSize_ ? size_needed : blockSize_;
            Block block{std::make_unique<std::byte[]>(blockSize), blockSize};
            if (block_ < blocks_.size()) {
                blocks_[block_] = std::move(block);
            } else {
                blocks_.push_back(std::move(block));
            }
            offset_ = 0;
        }
    }

    size_t blockSize_;
    std::vector<Block> blocks_;
    size_t block_ = 0;
    size_t offset_ = 0;
};

}  // namespace folio
