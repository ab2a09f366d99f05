/*
 * Builds the list of read pages from the reader's events. A page change appends an entry, and a
 * later answer or typed value is written into the last one. Listening lasts from enable to
 * disable, while the entries stay until they are trimmed or cleared.
 */
#include "reader_ui/overlay/reading_history.h"

#include "reader_ui/reader_ui.h"
#include "story/reader.h"

namespace folio::Reader::UI {

namespace {

std::string_view Text(const OptionalText& text) { return text.value_or(std::string_view{}); }

}  // namespace

ReadingHistory::~ReadingHistory() { Unsubscribe(); }

void ReadingHistory::OnEnable() {
    Unsubscribe();
    if (readerUI == nullptr) {
        return;
    }
    subscribedUI_ = readerUI;
    variantHandle_ = readerUI->onVariantAccepted.Add([this](int32_t index) { OnVariantAccepted(index); });
    fieldHandle_ = readerUI->onFieldAccepted.Add([this](std::string_view value) { OnFieldAccepted(value); });
    if (readerUI->reader != nullptr) {
        subscribedReader_ = readerUI->reader;
        pageHandle_ = subscribedReader_->onPageChange.Add([this](const Page& page) { OnPageChange(page); });
    }
}

void ReadingHistory::OnDisable() { Unsubscribe(); }

void ReadingHistory::Unsubscribe() {
    if (subscribedUI_ != nullptr) {
        subscribedUI_->onVariantAccepted.Remove(variantHandle_);
        subscribedUI_->onFieldAccepted.Remove(fieldHandle_);
        subscribedUI_ = nullptr;
    }
    if (subscribedReader_ != nullptr) {
        subscribedReader_->onPageChange.Remove(pageHandle_);
        subscribedReader_ = nullptr;
    }
}

void ReadingHistory::Add(HistoryEntry entry) {
    entries_.push_back(std::move(entry));
    // At the limit of 500, one more entry drops the oldest and raises dropped_ by one, so dropped_
    // plus an index still names the same entry.
    while (entries_.size() > MAX_ENTRIES) {
        entries_.pop_front();
        ++dropped_;
    }
    ++revision_;
}

void ReadingHistory::Clear() {
    // Cleared entries count as dropped, so the numbers of later entries carry on instead of
    // starting again.
    dropped_ += entries_.size();
    entries_.clear();
    ++revision_;
}

void ReadingHistory::OnPageChange(const Page& page) {
    HistoryEntry entry;
    entry.page = page.id;
    entry.speaker = readerUI->ReplaceAliases(Text(page.title));
    entry.text = readerUI->ReplaceAliases(Text(page.text));
    Add(std::move(entry));
}

void ReadingHistory::OnVariantAccepted(int32_t index) {
    const Page* page = readerUI->reader != nullptr ? readerUI->reader->currentPage() : nullptr;
    // ReaderUI raises this event before the reader takes the answer, so the current page is still
    // the answered one; an entry for a different page must not receive it.
    if (entries_.empty() || page == nullptr || !page->variants || index < 0 ||
        static_cast<size_t>(index) >= page->variants->size() || entries_.back().page != page->id) {
        return;
    }
    entries_.back().answer = readerUI->ReplaceAliases(Text((*page->variants)[static_cast<size_t>(index)].text));
    ++revision_;
}

void ReadingHistory::OnFieldAccepted(std::string_view value) {
    if (entries_.empty()) {
        return;
    }
    entries_.back().value = std::string(value);
    ++revision_;
}

}  // namespace folio::Reader::UI
