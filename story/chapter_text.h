#pragma once
// The texts of one loaded chapter. Pages and variants hold views, not copies: a cell that is
// a plain slice of the table points into the narrative's copy of the table, and only cells
// that reading changed (quotes removed, case converted) are copied, into an arena. The views
// stay valid until the next load.

#include <string>
#include <string_view>

#include "core/arena.h"

namespace folio::Reader {

class ChapterText {
public:
    // Takes a copy of the table text and forgets the texts of the previous chapter.
    std::string_view Load(std::string_view table);
    // The same without the copy: `table` must stay unchanged while its views are in use.
    std::string_view Borrow(std::string_view table);
    // `cell` itself when it lies in the table text, otherwise a kept copy.
    std::string_view Keep(std::string_view cell);
    std::string_view KeepLower(std::string_view cell);
    // Drops the kept copies (their memory is reused): the views into them are no longer valid.
    void ForgetCopies() { arena_.Reset(); }
    std::string_view KeepUpper(std::string_view cell);

private:
    template <bool Upper>
    std::string_view KeepCase(std::string_view cell);

    std::string copy_;
    // The copy, or the borrowed table.
    std::string_view source_;
    Arena arena_{64 * 1024};
};

}  // namespace folio::Reader
