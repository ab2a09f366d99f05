#pragma once
// Around the pages: the gems counter while a page offers an unbought paid answer, a hint
// after `tooltipTime` seconds without a touch and the reader menu after `menuTime`, the menu
// at once for a tap that ends in the menu area, and at the end of the chapter the end window
// with the menu beside it. Whatever it pushed on the counters or froze there it gives back
// when it is disabled, however the reader was left.
#include <cstdint>
#include <optional>

#include "core/event.h"
#include "engine/component.h"
#include "engine/math.h"
#include "server/novel_request.h"

namespace folio::Engine {
class Animator;
class PointerInput;
class RectTransform;
}  // namespace folio::Engine

namespace folio::Reader {
class ReaderHandler;
}
namespace folio::UI {
class IResourcesPanel;
}

namespace folio::Reader::UI {

class AutoAdvance;
class EndOfChapterWindow;
class HistoryWindow;
class MenuUI;
class ReaderUI;

class OverlayUI : public Engine::Component {
public:
    static constexpr const char* SHOW_TOOLTIP = "ShowTooltip";

    OverlayUI() : Component(Engine::Tick::Update) {}
    ~OverlayUI() override;

    // Set in the scene; the counters, the input, auto-advance and the history may be absent.
    ReaderHandler* readerHandler = nullptr;
    ReaderUI* readerUI = nullptr;
    EndOfChapterWindow* endWindow = nullptr;
    MenuUI* menu = nullptr;
    const Engine::RectTransform* menuArea = nullptr;
    Engine::Animator* animator = nullptr;
    float tooltipTime = 8;
    float menuTime = 15;
    folio::UI::IResourcesPanel* resources = nullptr;
    const Engine::PointerInput* input = nullptr;
    const AutoAdvance* autoAdvance = nullptr;
    HistoryWindow* history = nullptr;

    float timer() const { return timer_; }
    bool gemsShowed() const { return gemsShowed_; }
    bool chapterEnded() const { return chapterEnded_; }

    // Within the menu area: left and bottom edges in, right and top edges out. `point` is in
    // screen pixels (where the canvas puts its objects); one that cannot be converted is out.
    bool InMenuArea(Engine::Vec2 point) const;
    void DropTimer();
    void ShowElements();
    void HideElements();
    void OnPagesEnd();
    void OnChapterComplete(const Server::NovelInfo& completedInfo,
                           const std::optional<Server::NovelInfo>& nextNovel);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

private:
    void ShowMenu();
    void SetTooltip(bool shown);
    void Unsubscribe();

    float timer_ = 0;
    bool gemsShowed_ = false;
    bool chapterEnded_ = false;
    // The gems count is frozen by us (from the end of the pages until the end window takes it).
    bool previewSet_ = false;
    bool historyWasOpen_ = false;

    ReaderUI* subscribedUI_ = nullptr;
    ReaderHandler* subscribedHandler_ = nullptr;
    EventHandle resourcesHandle_ = 0;
    EventHandle backEndHandle_ = 0;
    EventHandle pageHandle_ = 0;
    EventHandle completeHandle_ = 0;
    EventHandle pagesEndHandle_ = 0;
    EventHandle exitHandle_ = 0;
};

}  // namespace folio::Reader::UI
