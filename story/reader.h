#pragma once
// The one object through which the rest of the system reads a chapter: it fills the
// narrative from the table, the saved variables and the saved page, turns pages, applies a
// chosen variant or a typed value, and re-announces the narrative's parameter events. Storing
// anything under "restart" starts the chapter again at the next turn.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/event.h"
#include "core/json.h"
#include "story/narrative.h"

namespace folio::Reader {

class Reader {
public:
    static constexpr std::string_view RESTART_PARAMETER = "restart";

    Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // A new page is current.
    Event<const Page&> onPageChange;
    // No further page: true at the regular end, false after a read error.
    Event<bool> onPagesEnd;
    Narrative::OnParamChange onParamChange;
    Event<std::string_view> onParamRemoved;

    Narrative& narrative() { return narrative_; }
    const Narrative& narrative() const { return narrative_; }
    // The current page; nullptr while a turn is in progress and after the end.
    const Page* currentPage() const { return page_; }
    std::string bgImage() const { return narrative_.bgImage(); }
    std::string bgSound() const { return narrative_.bgSound(); }
    std::string bgEffect() const { return narrative_.bgEffect(); }
    std::string bgAnim() const { return narrative_.bgAnim(); }
    std::string view() const { return narrative_.view(); }

    // Loads the table, restores the saved variables (a JSON object: numbers become integers,
    // anything else its text) and opens the saved page (0 or 1: the first turn). Raises
    // TableError from the load and from evaluating the first page.
    void Init(std::string_view csv, const Json& parameters, const PriceTable& prices, int32_t page);
    void Next();
    // Applies the choice of variant `index` (its position in the page's variants): its THEN
    // actions, then the ELSE actions of every other variant whose condition held before.
    // Raises std::out_of_range when the current page has no such variant.
    void AcceptVariant(int32_t index);
    bool ExecuteCondition(const Record& record) { return narrative_.ExecuteCondition(record); }
    void AcceptValue(std::string_view value) { narrative_.SetExpectedValue(value); }
    void SetParam(std::string_view key, std::string_view value) {
        narrative_.SetParameter(key, value);
    }
    template <class T>
    T GetParam(std::string_view key, T def) const {
        return narrative_.GetParameter<T>(key, def);
    }
    void ResetParam(std::string_view key) { narrative_.RemoveParameter(key); }
    void FilterVariants(const Page& page, std::vector<VariantChoice>& outList) {
        narrative_.FilterVariants(page, outList);
    }
    const ParameterMap& GetParameters() const { return narrative_.GetParameters(); }

    void HandleParam(std::string_view key, const Value& value);
    void OnParamRemoved(std::string_view key);
    // Makes the narrative's current page the reader's page and announces it; when the
    // narrative found none, announces the end of the pages instead.
    void PageChanged();

private:
    Narrative narrative_;
    const Page* page_ = nullptr;
};

}  // namespace folio::Reader
