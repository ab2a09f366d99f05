/*
 * Keeps a list of blocks in step with the reading history and rebuilds only what may have changed.
 * Open calls Refresh, which drops old blocks from the front, rebuilds the last one and appends the
 * new pages, then FitContent sizes the scroll content. The rule behind it is that after a refresh
 * the block at an index stands for the history entry at the same index.
 */
#include "reader_ui/overlay/history_window.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "reader_ui/overlay/reading_history.h"
#include "ui/build.h"
#include "ui/theme.h"

namespace folio::Reader::UI {

namespace Theme = folio::UI::Theme;
using Engine::TextAnchor;

namespace {

constexpr float LINE_SPACING = 6;
// The answer's mark in front of its text.
constexpr const char* ANSWER_MARK = "\u00bb ";

Engine::Label& Line(Engine::SceneObject& block, const char* name, std::string_view text, float width,
                    float size, Engine::Color colour) {
    Engine::SceneObject& object = block.CreateChild(name);
    Engine::RectTransform& rect = object.rectTransform();
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    // Only the width is fixed here; the height comes from the block's layout group, which controls
    // the heights of its children.
    rect.SetSizeDelta({width, 0});
    Engine::Label& label = folio::UI::Build::Write(object, text, size, TextAnchor::UpperLeft, colour);
    label.SetWrapping(true);
    return label;
}

}  // namespace

void HistoryWindow::Open() {
    if (closeBtn != nullptr && closeHandle_ == 0) {
        closeHandle_ = closeBtn->onClick.Add([this] { Close(); });
    }
    Refresh();
    BaseShow();
    // Done after Refresh, because the bottom of the content is known only once its new height is
    // set. Movement left from an earlier scroll would carry the view away from the newest page.
    if (scroll != nullptr) {
        scroll->StopMovement();
        scroll->SetNormalizedPosition({0, 0});
    }
}

// With 4 blocks built, 1 page dropped and 2 added since, the front block goes, the last one is
// taken off for rebuilding and 2 remain. The history now has 5 entries, so those at indices 2, 3
// and 4 are built.
void HistoryWindow::Refresh() {
    if (history == nullptr || content == nullptr) {
        return;
    }
    // Pages dropped from the front of the history since the last opening.
    for (uint64_t gone = history->dropped() - builtDropped_; gone > 0 && !blocks_.empty(); --gone) {
        RemoveBlock(*blocks_.front());
        blocks_.pop_front();
    }
    builtDropped_ = history->dropped();
    // The newest page may have gained its answer since.
    if (!blocks_.empty()) {
        RemoveBlock(*blocks_.back());
        blocks_.pop_back();
    }
    const auto& entries = history->entries();
    for (size_t i = blocks_.size(); i < entries.size(); ++i) {
        blocks_.push_back(&BuildBlock(entries[i]));
    }
    if (emptyText != nullptr) {
        emptyText->SetActive(blocks_.empty());
    }
    FitContent();
}

Engine::SceneObject& HistoryWindow::BuildBlock(const HistoryEntry& entry) {
    Engine::SceneObject& block = content->CreateChild("Page " + std::to_string(entry.page));
    Engine::RectTransform& rect = block.rectTransform();
    rect.SetAnchors({0, 1}, {0, 1});
    rect.SetPivot({0, 1});
    rect.SetSizeDelta({entryWidth, 0});
    auto& lines = block.AddComponent<Engine::VerticalLayoutGroup>();
    lines.SetSpacing(LINE_SPACING);
    lines.childControlHeight = true;
    if (!entry.speaker.empty()) {
        Line(block, "Speaker", entry.speaker, entryWidth, Theme::FONT_SMALL, Theme::TEXT_MUTED);
    }
    if (!entry.text.empty()) {
        Line(block, "Text", entry.text, entryWidth, Theme::FONT_BODY, Theme::TEXT);
    }
    if (!entry.answer.empty()) {
        Line(block, "Answer", std::string(ANSWER_MARK) + entry.answer, entryWidth, Theme::FONT_BODY, Theme::BUTTON);
    }
    if (!entry.value.empty()) {
        Line(block, "Value", std::string(ANSWER_MARK) + entry.value, entryWidth, Theme::FONT_BODY, Theme::BUTTON);
    }
    // A page with nothing to show (a bare choice page without an answer) takes no room.
    block.SetActive(block.childCount() > 0);
    return block;
}

void HistoryWindow::RemoveBlock(Engine::SceneObject& block) {
    // Out of the layout at once; the object itself goes at the end of the frame.
    block.SetActive(false);
    block.Destroy();
}

// The content gets its height first, then the blocks are placed in it, and last each block lays
// out its own lines. Refresh has already checked that content is set.
void HistoryWindow::FitContent() {
    auto* group = content->GetComponent<Engine::VerticalLayoutGroup>();
    if (group == nullptr) {
        return;
    }
    content->rectTransform().SetSizeWithCurrentAnchors(1, group->preferredHeight());
    group->Apply();
    for (Engine::SceneObject* block : blocks_) {
        if (auto* lines = block->GetComponent<Engine::VerticalLayoutGroup>()) {
            lines->Apply();
        }
    }
}

void HistoryWindow::OnDisable() {
    if (scroll != nullptr) {
        scroll->StopMovement();
    }
}

}  // namespace folio::Reader::UI
