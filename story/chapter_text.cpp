/*
 * Decides for each cell whether a view into the table is enough or the arena must hold a copy.
 * Load and Borrow set the table that Keep compares against, and both reset the arena, which ends
 * the views into it.
 */
#include "story/chapter_text.h"

#include <functional>

#include "core/text.h"

namespace folio::Reader {

std::string_view ChapterText::Load(std::string_view table) {
    arena_.Reset();
    copy_.assign(table);
    source_ = copy_;
    return source_;
}

std::string_view ChapterText::Borrow(std::string_view table) {
    arena_.Reset();
    copy_.clear();
    // clear() alone would keep the capacity of the last copied table.
    copy_.shrink_to_fit();
    source_ = table;
    return source_;
}

std::string_view ChapterText::Keep(std::string_view cell) {
    // std::less_equal orders unrelated pointers reliably, which the built-in operator does not
    // promise. A cell of 10 bytes at offset 90 of a 100-byte table ends exactly at its end and
    // still counts as inside.
    std::less_equal<const char*> le;
    if (cell.empty() || (le(source_.data(), cell.data()) &&
                         le(cell.data() + cell.size(), source_.data() + source_.size()))) {
        return cell;
    }
    return arena_.CopyText(cell);
}

template <bool Upper>
std::string_view ChapterText::KeepCase(std::string_view cell) {
    bool ascii = true;
    bool changes = false;
    for (char ch : cell) {
        auto c = static_cast<unsigned char>(ch);
        ascii = ascii && c < 0x80;
        changes = changes || (Upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'));
    }
    // `changes` knows only the letters A to Z, so a cell with any byte from 0x80 up goes on to the
    // full mapping.
    if (ascii && !changes) {
        return Keep(cell);
    }
    if (ascii) {
        char* out = arena_.AllocateText(cell.size());
        for (size_t i = 0; i < cell.size(); ++i) {
            char c = cell[i];
            if constexpr (Upper) {
                out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            } else {
                out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            }
        }
        return {out, cell.size()};
    }
    // Unicode case mapping may change the byte length.
    std::string mapped = Upper ? text::ToUpper(cell) : text::ToLower(cell);
    // Digits or text already in the right case need no arena space when they lie in the table.
    if (mapped == cell) {
        return Keep(cell);
    }
    return arena_.CopyText(mapped);
}

std::string_view ChapterText::KeepLower(std::string_view cell) {
    return KeepCase<false>(cell);
}
std::string_view ChapterText::KeepUpper(std::string_view cell) {
    return KeepCase<true>(cell);
}

}  // namespace folio::Reader
