#pragma once
// Remembers what checking recent condition and action cells found, by their text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace folio::tools {

// What checking one condition or action cell found.
struct CellOutcome {
    // The parser's error; empty when the cell parsed.
    std::string error;
    // The labels its actions jump to, in order.
    std::vector<std::string> jumps;
};

// The outcomes of recently checked cells by their text: tables repeat the same conditions and
// actions on page after page, and each needs parsing only once while it is remembered.
class CellMemo {
public:
    enum class Kind : uint8_t { Condition, Actions };

    // The outcome for `cell`, from `check(outcome)` unless it is remembered.
    template <class Check>
    const CellOutcome& Find(std::string_view cell, Kind kind, Check&& check) {
        const size_t hash = std::hash<std::string_view>{}(cell) + static_cast<size_t>(kind);
        Slot& slot = slots_[hash % SLOTS];
        if (!slot.filled || slot.kind != kind || slot.text != cell) {
            slot.filled = false;
            slot.outcome.error.clear();
            slot.outcome.jumps.clear();
            check(slot.outcome);
            slot.text.assign(cell);
            slot.kind = kind;
            slot.filled = true;
        }
        return slot.outcome;
    }

private:
    static constexpr size_t SLOTS = 1024;
    struct Slot {
        bool filled = false;
        Kind kind = Kind::Condition;
        std::string text;
        CellOutcome outcome;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(SLOTS);
};

}  // namespace folio::tools
