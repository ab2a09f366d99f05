#pragma once
// The chapter model at run time: the pages of the table, the walk over them one turn at a
// time, the story variables (parameters) with their change events, goto labels and the
// variable waiting for a typed value. Expression nodes reach it as their execution context.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/block_list.h"
#include "core/event.h"
#include "story/expressions/execution_context.h"
#include "story/record.h"
#include "story/value.h"

namespace folio::Reader {

using ParameterMap = std::map<std::string, Value, std::less<>>;

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using LabelMap = std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>>;
// The pages of a chapter: adding one never moves the others.
using PageList = BlockList<Page>;

class Narrative final : public Expressions::IExecutionContext {
public:
    using Page = Reader::Page;
    using Variant = Reader::Variant;
    using OnParamChange = Event<std::string_view, const Value&>;

    static constexpr std::string_view PAGE_TEXT = "T";
    static constexpr std::string_view PAGE_DIALOGUE_LEFT = "DL";
    static constexpr std::string_view PAGE_DIALOGUE_RIGHT = "DR";
    static constexpr std::string_view PAGE_SELECTOR = "S";
    static constexpr std::string_view PAGE_FIELD = "F";
    static constexpr std::string_view VARIANT_COMMON = "V";
    static constexpr std::string_view RESULT_SETTER = "{value}";

    // One turn examines at most TURN_PAGE_LIMIT_FACTOR times the page count (plus
    // TURN_PAGE_LIMIT_BASE) pages. A walk without jumps examines each page once, so only
    // failing pages that jump to each other in a cycle reach the limit; the turn then ends as
    // a read error instead of hanging.
    static constexpr int64_t TURN_PAGE_LIMIT_FACTOR = 100;
    static constexpr int64_t TURN_PAGE_LIMIT_BASE = 10'000;

    Narrative();
    ~Narrative() override;
    Narrative(const Narrative&) = delete;
    Narrative& operator=(const Narrative&) = delete;

    // Raised after every store into the parameters (also when the value does not change).
    OnParamChange onParamChange;
    // Raised after a parameter that was present has been removed.
    Event<std::string_view> onParamRemoved;

    // Replaces the pages and labels from the table text; parameters stay. Raises TableError
    // on a fatal table error, leaving the pages read so far.
    void LoadPages(std::string_view str, const PriceTable& prices);
    // The same without taking a copy of the table: the pages point into `str`, which must stay
    // unchanged until the narrative loads another table or is disposed of.
    void LoadPagesInPlace(std::string_view str, const PriceTable& prices);
    // Reads the table as LoadPagesInPlace does, but hands each page (with its variants) to
    // `visit` once its rows are read and keeps only the labels: a checker sees every page
    // without a long table's pages ever being held at once. `pages()` stays empty; a page's
    // views are valid only during its visit. A raised error comes after the pages read so far
    // were visited.
    void ScanPages(std::string_view str, const PriceTable& prices,
                   const std::function<void(const Page&)>& visit);

    // Where one part of a long table sits in it, for reading the parts side by side.
    struct TablePart {
        // Rows of the table before the part: its line numbers continue from there.
        int32_t rowsBefore = 0;
        // The identifier on the page row that starts the next part (absent for the last part,
        // or when that row is no page row): it must come after the part's last page.
        std::optional<int32_t> nextPageId;
    };
    // A label as a part of a table defines it.
    struct LabelAt {
        std::string label;
        int32_t page = 0;
        int32_t line = 0;
    };
    // Scans one part of a table as ScanPages scans a whole one, except that its labels are
    // not checked against each other but appended to `labels` in row order, for the caller to
    // join the parts' labels (the first of a name counts; DuplicateLabelMessage for the others).
    // `part` ends at its last row, without a line feed after it, and starts at a page row
    // unless it is the table's first.
    void ScanPart(std::string_view part, const PriceTable& prices, const TablePart& where,
                  const std::function<void(const Page&)>& visit, std::vector<LabelAt>& labels);
    // The table error about a second label of a name, which the walk skips.
    static std::string DuplicateLabelMessage(std::string_view label, std::string_view firstPage,
                                             std::string_view page);

    // Rows read by the current or last LoadPages: during a load, the row being read.
    int32_t loadLine() const { return loadLine_; }
    bool hasReadError() const { return hasReadError_; }
    int32_t pageIndex() const { return pageIndex_; }
    int32_t gotoIndex() const { return gotoIndex_; }
    const PageList& pages() const { return pages_; }
    const LabelMap& gotoLabels() const { return gotoLabels_; }
    const std::optional<std::string>& variableExpectingValue() const {
        return variableExpectingValue_;
    }

    // Background and view parameters as text; empty when absent (an integer as its digits).
    std::string bgImage() const { return ParameterText(Page::BG_IMG_PARAMETER); }
    std::string bgSound() const { return ParameterText(Page::BG_SOUND_PARAMETER); }
    std::string bgAnim() const { return ParameterText(Page::BG_ANIM_PARAMETER); }
    std::string bgEffect() const { return ParameterText(Page::BG_EFFECT_PARAMETER); }
    std::string view() const { return ParameterText(Page::VIEW_PARAMETER); }

    // IExecutionContext
    void SetParameter(std::string_view key, int32_t value) override;
    void SetParameter(std::string_view key, std::string_view value) override;
    const Value* FindParameter(std::string_view key) const override;
    void SetGotoLabel(std::string_view label) override;
    void WaitForValue(std::string_view variableName) override;
    using IExecutionContext::GetParameter;

    void RemoveParameter(std::string_view key);
    const ParameterMap& GetParameters() const { return parameters_; }
    // Stores `value` as a text under the waiting variable, if one waits, and clears it.
    void SetExpectedValue(std::string_view value);

    // Moves to the next page to show; false at the end or after a read error.
    bool MoveNext();
    // The page the last turn found; nullptr when it found none (or before the first turn).
    const Page* GetCurrentPage() const;
    // Positions the walk at the page `id` (or the next one after it; past the last page, at
    // the first) and takes one turn there.
    void SetCurrentPage(int32_t id);

    bool ExecuteCondition(const Record& record);
    void ExecuteAction(const Record& record, bool isElse);
    void FilterVariants(const Page& page, std::vector<VariantChoice>& outList);

    void Reset(bool clearParams);
    void Dispose();

private:
    class ScratchLease;
    class DispatchScope;

    void ReadPages(std::string_view str, const PriceTable& prices,
                   const std::function<void(const Page&)>* visit, const TablePart* part = nullptr,
                   std::vector<LabelAt>* partLabels = nullptr);
    template <class Store>
    void Store(std::string_view key, Store&& assign);
    void ClearParameters();
    std::string ParameterText(std::string_view key) const;
    int64_t TurnPageLimit() const;

    bool hasReadError_ = false;
    int32_t loadLine_ = 0;
    int32_t pageIndex_ = -1;
    int32_t gotoIndex_ = -1;
    // Index of the page the last turn found, -1 when none.
    int32_t shownIndex_ = -1;
    PageList pages_;
    LabelMap gotoLabels_;
    std::optional<std::string> variableExpectingValue_;
    ParameterMap parameters_;
    ChapterText chapterText_;
    ExpressionScratch cachedSb_;
    bool cachedSbBusy_ = false;
    // Parameters removed while change listeners run stay alive until they return, so the
    // value a listener was handed never dangles.
    int dispatchDepth_ = 0;
    std::vector<ParameterMap::node_type> removedDuringDispatch_;
};

}  // namespace folio::Reader
