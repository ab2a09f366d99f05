#pragma once
// The reading history in a scroll view: one block per page read (speaker, text, the answer
// chosen or the value typed), oldest at the top, opened at the newest. Blocks are built when
// the window opens, only for the pages added since it last opened.
#include <cstdint>
#include <deque>

#include "core/event.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class RectTransform;
class SceneObject;
class ScrollRect;
}  // namespace folio::Engine

namespace folio::Reader::UI {

struct HistoryEntry;
class ReadingHistory;

class HistoryWindow : public folio::UI::InteractableWindowBase {
public:
    // Set in the scene. `content` is the scroll view's content, with a vertical layout group
    // anchored to the top of the viewport; blocks are `entryWidth` wide.
    ReadingHistory* history = nullptr;
    Engine::ScrollRect* scroll = nullptr;
    Engine::SceneObject* content = nullptr;
    Engine::Button* closeBtn = nullptr;
    // Shown while there is nothing to list.
    Engine::SceneObject* emptyText = nullptr;
    float entryWidth = 560;

    // Lists the pages read and shows the window at the newest.
    void Open();
    void Close() { Hide(false); }
    size_t blockCount() const { return blocks_.size(); }

protected:
    void OnDisable() override;

private:
    void Refresh();
    Engine::SceneObject& BuildBlock(const HistoryEntry& entry);
    void RemoveBlock(Engine::SceneObject& block);
    void FitContent();

    std::deque<Engine::SceneObject*> blocks_;
    uint64_t builtDropped_ = 0;
    EventHandle closeHandle_ = 0;
};

}  // namespace folio::Reader::UI
