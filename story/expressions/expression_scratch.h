#pragma once
// The scratch state every parse needs: the text builder holding token texts, and the arena
// holding the nodes (and the texts they keep) of one evaluation. Nodes never point into the
// builder, so it may grow freely while a parse runs.

#include <string>

#include "core/arena.h"

namespace folio::Reader::Expressions {

using NodeArena = Arena;

struct ExpressionScratch {
    std::string text;
    NodeArena nodes;

    // So that scratches can be pooled like collections (CollectionCache).
    using value_type = char;
    bool empty() const { return text.empty(); }
    void clear() {
        text.clear();
        nodes.Reset();
    }
};

}  // namespace folio::Reader::Expressions
