/*
 * Drives a narrative for the rest of the program: Init loads the table, restores the saved
 * variables and opens a page, Next turns it, and AcceptVariant applies a choice without turning.
 * The outcome of a turn arrives as an event, either the new page or the end of the pages.
 * Parameter events pass through HandleParam, which catches the restart key before listeners
 * outside see it.
 */
#include "story/reader.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "story/collection_cache.h"

namespace folio::Reader {
namespace {

// A saved number as a story integer. Saves write whole 32-bit numbers; a fraction is cut
// off. A number outside the 32-bit range is kept as its text rather than wrapped into a
// different value.
void RestoreNumber(Narrative& narrative, const std::string& key, const Json& number) {
    if (number.is_number_integer()) {
        // Unsigned numbers are compared as such, since a huge one could turn negative when read as
        // int64_t. 3000000000 exceeds 2147483647 and so ends up as text.
        bool fits = number.is_number_unsigned()
                        ? number.get<uint64_t>() <=
                              static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                        : (number.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                           number.get<int64_t>() <= std::numeric_limits<int32_t>::max());
        if (fits) {
            narrative.SetParameter(key, static_cast<int32_t>(number.get<int64_t>()));
            return;
        }
    } else {
        // Cut before the range check, so 2147483647.5 still fits; -2.9 becomes -2. NaN fails both
        // comparisons and is stored as text.
        double value = std::trunc(number.get<double>());
        if (value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max()) {
            narrative.SetParameter(key, static_cast<int32_t>(value));
            return;
        }
    }
    narrative.SetParameter(key, number.dump());
}

}  // namespace

Reader::Reader() {
    narrative_.onParamChange.Add(
        [this](std::string_view key, const Value& value) { HandleParam(key, value); });
    narrative_.onParamRemoved.Add([this](std::string_view key) { OnParamRemoved(key); });
}

void Reader::Init(std::string_view csv, const Json& parameters, const PriceTable& prices,
                  int32_t page) {
    // Loading clears the pages this pointer refers to, so it is dropped first.
    page_ = nullptr;
    narrative_.LoadPages(csv, prices);
    if (!parameters.is_null() && !parameters.is_object()) {
        throw std::invalid_argument("saved variables must be a JSON object");
    }
    if (parameters.is_object()) {
        for (const auto& [key, value] : parameters.items()) {
            if (value.is_number()) {
                RestoreNumber(narrative_, key, value);
            } else {
                narrative_.SetParameter(key, NodeText(value));
            }
        }
    }
    if (page > 1) {
        narrative_.SetCurrentPage(page);
        // SetCurrentPage reports no result; PageChanged finds out whether a page was found.
        PageChanged();
    } else {
        Next();
    }
}

void Reader::Next() {
    page_ = nullptr;
    if (narrative_.MoveNext()) {
        PageChanged();
    } else {
        onPagesEnd.Invoke(!narrative_.hasReadError());
    }
}

void Reader::PageChanged() {
    page_ = narrative_.GetCurrentPage();
    if (page_ == nullptr) {
        onPagesEnd.Invoke(!narrative_.hasReadError());
        return;
    }
    onPageChange.Invoke(*page_);
}

void Reader::AcceptVariant(int32_t index) {
    if (page_ == nullptr || !page_->variants || index < 0 ||
        static_cast<size_t>(index) >= page_->variants->size()) {
        throw std::out_of_range("the current page has no variant " + std::to_string(index));
    }
    // All conditions are evaluated before the first action, because the chosen variant's actions
    // may change the variables they read. With index 1, variant 0 holding and variant 2 failing,
    // the THEN actions of 1 run, then the ELSE actions of 0.
    const std::vector<Variant>& variants = *page_->variants;
    auto others = CollectionCache::GetList<const Variant*>();
    for (size_t i = 0; i < variants.size(); ++i) {
        if (static_cast<int32_t>(i) != index && narrative_.ExecuteCondition(variants[i])) {
            others->push_back(&variants[i]);
        }
    }
    narrative_.ExecuteAction(variants[static_cast<size_t>(index)], false);
    for (const Variant* other : *others) {
        narrative_.ExecuteAction(*other, true);
    }
}

void Reader::HandleParam(std::string_view key, const Value& value) {
    if (key == RESTART_PARAMETER) {
        // Removed at once, so the key is not left among the variables. Its removal is still
        // announced, its change is not; page_ stays on the current page until the next turn.
        narrative_.RemoveParameter(RESTART_PARAMETER);
        narrative_.Reset(false);
        return;
    }
    onParamChange.Invoke(key, value);
}

void Reader::OnParamRemoved(std::string_view key) {
    onParamRemoved.Invoke(key);
}

}  // namespace folio::Reader
