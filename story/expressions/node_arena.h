#pragma once
// Memory for the nodes and texts of one parse. Expressions are parsed again at every
// evaluation, so their nodes live in reused blocks instead of the heap: Reset keeps the
// blocks, and a warm arena allocates nothing. Nodes must be trivially destructible.

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace folio::Reader::Expressions {

class NodeArena {
public:
    template <class T, class... Args>
    T* New(Args&&... args) {
        static_assert(std::is_trivially_destructible_v<T>, "arena nodes are never destroyed");
        void* memory = Allocate(sizeof(T), alignof(T));
        return ::new (memory) T(std::forward<Args>(args)...);
    }

    // A copy of `text` that lives until the next Reset.
    std::string_view CopyText(std::string_view text) {
        if (text.empty()) {
            return {};
        }
        char* memory = static_cast<char*>(Allocate(text.size(), 1));
        std::memcpy(memory, text.data(), text.size());
        return {memory, text.size()};
    }

    void Reset() {
        block_ = 0;
        offset_ = 0;
    }

private:
    static constexpr size_t BLOCK_SIZE = 4096;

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
                if (offset_ != 0 || block.size >= size) {
                    ++block_;
                    offset_ = 0;
                    continue;
                }
            }
            size_t blockSize = size > BLOCK_SIZE ? size + alignment : BLOCK_SIZE;
            Block block{std::make_unique<std::byte[]>(blockSize), blockSize};
            if (block_ < blocks_.size()) {
                // An empty block too small for this request: replace it.
                blocks_[block_] = std::move(block);
            } else {
                blocks_.push_back(std::move(block));
            }
            offset_ = 0;
        }
    }

    std::vector<Block> blocks_;
    size_t block_ = 0;
    size_t offset_ = 0;
};

// The scratch state every parse needs: the text builder holding token texts and the node
// arena. One belongs to each narrative; parses never keep pointers into `text`.
struct ExpressionScratch {
    std::string text;
    NodeArena nodes;
};

}  // namespace folio::Reader::Expressions
