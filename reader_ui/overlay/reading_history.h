#pragma once
// The pages shown since the chapter was opened, in order: each with its speaker and text as
// the reader showed them (aliases replaced), the answer chosen on it and the value typed into
// it. At most MAX_ENTRIES are kept; the oldest go first.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "core/event.h"
#include "engine/component.h"
#include "story/reader.h"

namespace folio::Reader::UI {

class ReaderUI;

struct HistoryEntry {
    int32_t page = 0;
    std::string speaker;
    std::string text;
    // The chosen answer's text; empty when none was chosen.
    std::string answer;
    // The typed value; empty when none was typed.
    std::string value;
};

class ReadingHistory : public Engine::Component {
public:
    static constexpr size_t MAX_ENTRIES = 500;

    ReadingHistory() : Component(Engine::Tick::None) {}
    ~ReadingHistory() override;

    // Set in the scene.
    ReaderUI* readerUI = nullptr;

    const std::deque<HistoryEntry>& entries() const { return entries_; }
    // How many entries have been dropped from the front since the start.
    uint64_t dropped() const { return dropped_; }
    // Changes whenever an entry is added or changed.
    uint64_t revision() const { return revision_; }

    void Add(HistoryEntry entry);
    void Clear();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPageChange(const Page& page);
    void OnVariantAccepted(int32_t index);
    void OnFieldAccepted(std::string_view value);
    void Unsubscribe();

    std::deque<HistoryEntry> entries_;
    uint64_t dropped_ = 0;
    uint64_t revision_ = 0;
    ReaderUI* subscribedUI_ = nullptr;
    ::folio::Reader::Reader* subscribedReader_ = nullptr;
    EventHandle pageHandle_ = 0;
    EventHandle variantHandle_ = 0;
    EventHandle fieldHandle_ = 0;
};

}  // namespace folio::Reader::UI
