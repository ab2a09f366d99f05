/*
 * Reads a chapter table into pages and labels, then walks the pages turn by turn, running
 * conditions and actions against the parameters. A load comes before the first turn, since
 * MoveNext relies on the page order and label indices that ReadPages sets up. Actions call back
 * through SetParameter, SetGotoLabel and WaitForValue; a jump is just recorded, and the walk picks
 * it up at its next step. Listeners may re-enter the narrative, so two scope classes keep the
 * scratch and removed values valid meanwhile.
 */
#include "story/narrative.h"

#include <algorithm>
#include <utility>

#include "core/text.h"
#include "story/collection_cache.h"
#include "story/csv.h"
#include "story/table_error.h"

namespace folio::Reader {

// The narrative's own scratch when it is free; a pooled one when a listener re-enters the
// narrative during an evaluation (for example a change listener filtering variants).
class Narrative::ScratchLease {
public:
    explicit ScratchLease(Narrative& narrative) : narrative_(narrative) {
        if (!narrative_.cachedSbBusy_) {
            narrative_.cachedSbBusy_ = true;
            scratch_ = &narrative_.cachedSb_;
        } else {
            borrowed_ = Pool::Take();
            scratch_ = borrowed_.get();
        }
    }
    ~ScratchLease() {
        // borrowed_ is set exactly when the cached scratch was taken, so a nested lease returns
        // its pooled one and the flag falls with the lease that raised it, also when an evaluation
        // throws.
        if (borrowed_) {
            Pool::Give(std::move(borrowed_));
        } else {
            narrative_.cachedSbBusy_ = false;
        }
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;

    ExpressionScratch& get() { return *scratch_; }

private:
    using Pool = CollectionCache::InnerCache<ExpressionScratch, char>;

    Narrative& narrative_;
    ExpressionScratch* scratch_ = nullptr;
    std::unique_ptr<ExpressionScratch> borrowed_;
};

// Marks the time listeners run; parameters removed meanwhile are freed when the outermost
// announcement returns.
class Narrative::DispatchScope {
public:
    explicit DispatchScope(Narrative& narrative) : narrative_(narrative) {
        ++narrative_.dispatchDepth_;
    }
    ~DispatchScope() {
        // When a listener stores another parameter the depth is 2; the inner return brings it to 1
        // and frees nothing, as outer listeners may still hold views of a removed entry.
        if (--narrative_.dispatchDepth_ == 0) {
            narrative_.removedDuringDispatch_.clear();
        }
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    Narrative& narrative_;
};

Narrative::Narrative() = default;
Narrative::~Narrative() = default;

void Narrative::LoadPages(std::string_view str, const PriceTable& prices) {
    ReadPages(chapterText_.Load(str), prices, nullptr);
}

void Narrative::LoadPagesInPlace(std::string_view str, const PriceTable& prices) {
    ReadPages(chapterText_.Borrow(str), prices, nullptr);
}

void Narrative::ScanPages(std::string_view str, const PriceTable& prices,
                          const std::function<void(const Page&)>& visit) {
    ReadPages(chapterText_.Borrow(str), prices, &visit);
}

void Narrative::ScanPart(std::string_view part, const PriceTable& prices, const TablePart& where,
                         const std::function<void(const Page&)>& visit,
                         std::vector<LabelAt>& labels) {
    ReadPages(chapterText_.Borrow(part), prices, &visit, &where, &labels);
}

std::string Narrative::DuplicateLabelMessage(std::string_view label, std::string_view firstPage,
                                             std::string_view page) {
    std::string message = "A label named '";
    message.append(label).append("' already exists on page ").append(firstPage);
    message.append(". The label on page ").append(page).append(" will be skipped.");
    return message;
}

// One walk serves loading and scanning: without visit the pages are kept in pages_, with it one
// page is reused and handed out once the next page row or the end shows that its variants are
// complete. Wrong page order or too few columns throw; a stray variant is logged and skipped, and
// a second label is logged while its page is kept.
void Narrative::ReadPages(std::string_view str, const PriceTable& prices,
                          const std::function<void(const Page&)>* visit, const TablePart* part,
                          std::vector<LabelAt>* partLabels) {
    pageIndex_ = -1;
    gotoIndex_ = -1;
    shownIndex_ = -1;
    pages_.clear();
    gotoLabels_.clear();
    int32_t& line = loadLine_;
    line = part != nullptr ? part->rowsBefore : 0;
    // Starting at 0 makes a first identifier of 0 or less an order error. Identifiers must then
    // rise strictly, which the binary search in SetCurrentPage relies on.
    int32_t lastId = 0;
    int32_t pageCount = 0;
    // The page rows and variant rows now go to; a scan reuses one page (and the copies of its
    // texts) for every page.
    Page* target = nullptr;
    Page scanned;
    // Scans keep the identifiers only, for the messages about labels.
    std::vector<int32_t> scannedIds;
    auto pageName = [&](int32_t index) {
        return visit != nullptr ? text::IntToString(scannedIds[static_cast<size_t>(index)])
                                : pages_[static_cast<size_t>(index)].ToString();
    };
    auto visitTarget = [&] {
        if (visit != nullptr && target != nullptr) {
            // Cleared before the call, so a TableError raised by the visitor doesn't make the
            // catch block below visit the same page again.
            const Page* page = std::exchange(target, nullptr);
            (*visit)(*page);
        }
    };
    CSV::RowReader reader = CSV::GetRowsIterator(str);
    try {
        while (reader.Next()) {
            std::span<const std::string_view> cells = reader.row();
            ++line;
            if (cells.size() < static_cast<size_t>(Record::COLUMNS_COUNT)) {
                throw TableError("Invalid columns count on line " + text::IntToString(line));
            }
            std::string_view type = cells[Record::TYPE_INDEX];
            if (!type.empty() && type[0] == 'V') {
                if (target == nullptr) {
                    LogTableError("Invalid variant on line " + text::IntToString(line) +
                                  ", target doesn't exists.");
                    continue;
                }
                if (!target->variants) {
                    target->variants.emplace();
                }
                target->variants->push_back(
                    Variant::ParseVariant(cells, target->id, prices, chapterText_));
                target->variants->back().line = line;
                continue;
            }
            // Rows whose identifier is no integer, such as a heading, are passed over but counted
            // in line; target stays, so variants after such a row still join the page above it.
            std::optional<int32_t> id = text::ParseInt32(cells[Record::ID_INDEX]);
            if (!id) {
                continue;
            }
            if (*id <= lastId) {
                throw TableError("Invalid page order on line " + text::IntToString(line));
            }
            std::string_view label = text::Trim(cells[Record::LABEL_INDEX]);
            if (!label.empty() && partLabels != nullptr) {
                partLabels->push_back({std::string(label), *id, line});
            } else if (!label.empty()) {
                auto existing = gotoLabels_.find(label);
                if (existing != gotoLabels_.end()) {
                    LogTableError(DuplicateLabelMessage(label, pageName(existing->second),
                                                        text::IntToString(*id)));
                } else {
                    // The page is not stored yet; pageCount is the index it is about to get, so a
                    // label on the third page maps to 2.
                    gotoLabels_.emplace(std::string(label), pageCount);
                }
            }
            // The previous page must go out before ForgetCopies, since its views may point into
            // the copies dropped there.
            visitTarget();
            if (visit != nullptr) {
                chapterText_.ForgetCopies();
                scanned.ReadFrom(*id, cells, chapterText_);
                scannedIds.push_back(*id);
                target = &scanned;
            } else {
                pages_.push_back(Page::ParsePage(*id, cells, chapterText_));
                target = &pages_.back();
            }
            target->line = line;
            ++pageCount;
            lastId = *id;
        }
        if (part != nullptr && part->nextPageId && *part->nextPageId <= lastId) {
            // The next part's first row, read here as the whole table's walk would read it.
            ++line;
            throw TableError("Invalid page order on line " + text::IntToString(line));
        }
    } catch (const TableError&) {
        visitTarget();
        throw;
    }
    visitTarget();
}

// The value is written into its map node before listeners run, so they already find it by
// FindParameter. They receive the node's own key and value, not the caller's view; if one of them
// removes the parameter, the node is parked and DispatchScope frees it afterwards.
template <class Assign>
void Narrative::Store(std::string_view key, Assign&& assign) {
    auto it = parameters_.find(key);
    if (it == parameters_.end()) {
        it = parameters_.emplace(std::string(key), Value()).first;
    }
    assign(it->second);
    DispatchScope dispatch(*this);
    onParamChange.Invoke(std::string_view(it->first), static_cast<const Value&>(it->second));
}

void Narrative::SetParameter(std::string_view key, int32_t value) {
    Store(key, [value](Value& slot) { slot = value; });
}

void Narrative::SetParameter(std::string_view key, std::string_view value) {
    Store(key, [value](Value& slot) {
        if (auto* textSlot = std::get_if<std::string>(&slot)) {
            textSlot->assign(value);  // keeps the capacity: no allocation on a warm store
        } else {
            slot.emplace<std::string>(value);
        }
    });
}

const Value* Narrative::FindParameter(std::string_view key) const {
    auto it = parameters_.find(key);
    return it == parameters_.end() ? nullptr : &it->second;
}

void Narrative::RemoveParameter(std::string_view key) {
    auto it = parameters_.find(key);
    if (it == parameters_.end()) {
        return;
    }
    // Taken out before the announcement, so listeners no longer find the parameter. Moving a node
    // handle leaves the element where it is, which keeps removedKey valid through the push_back
    // and any growth of the vector.
    ParameterMap::node_type node = parameters_.extract(it);
    DispatchScope dispatch(*this);
    std::string_view removedKey = node.key();
    removedDuringDispatch_.push_back(std::move(node));
    onParamRemoved.Invoke(removedKey);
}

void Narrative::ClearParameters() {
    if (dispatchDepth_ == 0) {
        parameters_.clear();
        return;
    }
    // Listeners are running and may hold references into the map, so nodes are parked instead of
    // destroyed. Neither path raises onParamRemoved.
    while (!parameters_.empty()) {
        removedDuringDispatch_.push_back(parameters_.extract(parameters_.begin()));
    }
}

std::string Narrative::ParameterText(std::string_view key) const {
    const Value* value = FindParameter(key);
    return value == nullptr ? std::string() : ValueText(*value);
}

void Narrative::SetGotoLabel(std::string_view label) {
    auto it = gotoLabels_.find(label);
    if (it == gotoLabels_.end()) {
        LogTableError("Label '" + std::string(label) + "' not found");
        // Stops the running turn and later ones until Reset or SetCurrentPage clears the flag.
        hasReadError_ = true;
        return;
    }
    gotoIndex_ = it->second;
}

void Narrative::WaitForValue(std::string_view variableName) {
    if (variableExpectingValue_) {
        variableExpectingValue_->assign(variableName);
    } else {
        variableExpectingValue_.emplace(variableName);
    }
}

void Narrative::SetExpectedValue(std::string_view value) {
    if (!variableExpectingValue_ || text::IsBlank(*variableExpectingValue_)) {
        return;
    }
    // The name is taken and the wait ended before the store, so a listener that calls WaitForValue
    // during it keeps its new wait.
    std::string name = std::move(*variableExpectingValue_);
    variableExpectingValue_.reset();
    SetParameter(name, value);
}

int64_t Narrative::TurnPageLimit() const {
    return TURN_PAGE_LIMIT_FACTOR * static_cast<int64_t>(pages_.size()) + TURN_PAGE_LIMIT_BASE;
}

// Looks for the first page whose condition holds. A failing page runs its ELSE actions and the
// walk goes on, to a label if they set one, otherwise to the next page in order. A holding page
// runs its THEN actions and ends the turn, so a jump set there waits for the next turn.
bool Narrative::MoveNext() {
    if (hasReadError_) {
        return false;
    }
    shownIndex_ = -1;
    variableExpectingValue_.reset();
    const int64_t limit = TurnPageLimit();
    int64_t examined = 0;
    const auto count = static_cast<int32_t>(pages_.size());
    int32_t found = -1;
    while (true) {
        if (gotoIndex_ >= 0) {
            pageIndex_ = gotoIndex_;
            gotoIndex_ = -1;
        } else {
            ++pageIndex_;
        }
        if (pageIndex_ >= count) {
            break;
        }
        // Copied because actions can reset pageIndex_: storing "restart" reaches Narrative::Reset
        // through Reader, and found must still name this page.
        const int32_t index = pageIndex_;
        const Page& page = pages_[static_cast<size_t>(index)];
        if (++examined > limit) {
            LogTableError(
                "Turn stopped on page " + page.ToString() + ": more than " + std::to_string(limit) +
                " pages examined in one turn, failing pages jump to each other in a cycle");
            hasReadError_ = true;
            return false;
        }
        if (ExecuteCondition(page)) {
            ExecuteAction(page, false);
            if (!hasReadError_) {
                found = index;
                break;
            }
        } else {
            ExecuteAction(page, true);
            if (!hasReadError_) {
                // After a restart in the ELSE actions pageIndex_ is -1, so the same turn goes on
                // with the first page; examined keeps counting, which bounds such a loop too.
                continue;
            }
        }
        LogTableError("Error on page: " + page.ToString());
        return false;
    }
    if (found < 0) {
        return false;
    }
    // The found page is shown even when its own actions restarted the chapter (which moves
    // pageIndex back before the first page for the next turn).
    shownIndex_ = found;
    pages_[static_cast<size_t>(found)].ApplyParameters(*this);
    return true;
}

const Page* Narrative::GetCurrentPage() const {
    if (shownIndex_ < 0 || shownIndex_ >= static_cast<int32_t>(pages_.size())) {
        return nullptr;
    }
    return &pages_[static_cast<size_t>(shownIndex_)];
}

void Narrative::SetCurrentPage(int32_t id) {
    pageIndex_ = -1;
    gotoIndex_ = -1;
    shownIndex_ = -1;
    hasReadError_ = false;
    auto it = std::lower_bound(pages_.begin(), pages_.end(), id,
                               [](const Page& page, int32_t value) { return page.id < value; });
    if (it != pages_.end()) {
        // One before the match, because MoveNext steps forward first. With identifiers 10, 20, 30
        // and id 15 the match is index 1, pageIndex_ becomes 0 and the turn begins at page 20,
        // which is passed over if its condition fails.
        pageIndex_ = static_cast<int32_t>(it - pages_.begin()) - 1;
    }
    MoveNext();
}

bool Narrative::ExecuteCondition(const Record& record) {
    ScratchLease lease(*this);
    return record.ExecuteCondition(lease.get(), *this);
}

void Narrative::ExecuteAction(const Record& record, bool isElse) {
    ScratchLease lease(*this);
    record.ExecuteAction(lease.get(), *this, isElse);
}

void Narrative::FilterVariants(const Page& page, std::vector<VariantChoice>& outList) {
    ScratchLease lease(*this);
    page.FilterVariants(*this, lease.get(), outList);
}

// Pages, labels and a wait for a typed value stay; the wait ends at the next MoveNext. Called from
// inside an action, this also drops a jump set earlier in it.
void Narrative::Reset(bool clearParams) {
    pageIndex_ = -1;
    gotoIndex_ = -1;
    shownIndex_ = -1;
    hasReadError_ = false;
    if (clearParams) {
        ClearParameters();
    }
}

// Page pointers from GetCurrentPage end here, while parameters in use by running listeners last
// until those return.
void Narrative::Dispose() {
    pages_.clear();
    gotoLabels_.clear();
    pageIndex_ = -1;
    gotoIndex_ = -1;
    shownIndex_ = -1;
    ClearParameters();
}

}  // namespace folio::Reader
