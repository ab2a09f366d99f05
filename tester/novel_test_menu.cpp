/*
 * Shows testers the current page's id over the reader and records the pages it is told of. Show
 * subscribes to the reader's page event, and OnPageChange then updates the label and the storage
 * until Disable, OnDisable or the destructor drops the subscription. Both buttons are wired once,
 * in Init, and the path button uses the novel that the last Show left behind.
 */
#include "tester/novel_test_menu.h"

#include "core/log.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "platform/sdl/services.h"
#include "story/controller/reader_handler.h"
#include "story/reader.h"
#include "tester/tester_storage.h"
#include "ui/build.h"
#include "ui/toast.h"
#include "user/local.h"

namespace folio::Tests::UI {

// The page handler captures `this` with no liveness check, so it must be removed before the menu
// is destroyed.
NovelTestMenu::~NovelTestMenu() { Unsubscribe(); }

void NovelTestMenu::Init() {
    // The button callbacks test this token before they touch the menu, so a press that arrives
    // after it expires does nothing.
    std::weak_ptr<const void> alive = LivenessToken();
    if (saveBtn != nullptr) {
        saveBtn->onClick.Add([this, alive] {
            if (!alive.expired() && readerHandler != nullptr) {
                readerHandler->SaveProgress();
            }
        });
    }
    if (pathBtn != nullptr) {
        pathBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                CopyPath();
            }
        });
    }
}

void NovelTestMenu::Show(const std::optional<std::string>& novelKey, int32_t chapterNumber) {
    novel = novelKey;
    chapter = chapterNumber;
    sceneObject().SetActive(true);
    if (pageText != nullptr) {
        pageText->SetText("0");
    }
    // Show may be called again without Disable in between. Dropping the old handler first keeps a
    // single subscription, so one page change is not handled twice.
    Unsubscribe();
    if (reader == nullptr) {
        return;
    }
    // The page already on display was announced before this subscription, so it is handed over
    // directly; otherwise it would be missing from the record.
    if (const Reader::Page* page = reader->currentPage()) {
        OnPageChange(*page);
    }
    // Remembered separately because `reader` is a public field: the handle must go back to the
    // reader that issued it, even if the field has changed since.
    subscribed_ = reader;
    pageHandle_ = reader->onPageChange.Add([this](const Reader::Page& page) { OnPageChange(page); });
}

void NovelTestMenu::Disable() {
    Unsubscribe();
    sceneObject().SetActive(false);
}

void NovelTestMenu::OnDisable() { Unsubscribe(); }

// Does nothing when there is no subscription, so the several paths that end one can overlap.
void NovelTestMenu::Unsubscribe() {
    if (subscribed_ != nullptr) {
        subscribed_->onPageChange.Remove(pageHandle_);
        subscribed_ = nullptr;
    }
}

void NovelTestMenu::OnPageChange(const Reader::Page& page) {
    if (pageText != nullptr) {
        pageText->SetText(std::to_string(page.id));
    }
    if (storage != nullptr) {
        storage->AddChapterPage(NovelKey(), chapter, page.id);
    }
}

void NovelTestMenu::CopyPath() {
    if (storage == nullptr || clipboard == nullptr) {
        return;
    }
    if (!clipboard->SetText(storage->PathText(NovelKey()))) {
        Log::Warning("The page path could not be put on the clipboard");
        return;
    }
    if (toast != nullptr) {
        toast->Show(Lang::Local::Tr("Path copied"));
    }
}

NovelTestMenu& BuildNovelTestMenu(Engine::SceneObject& parent, const folio::UI::Skin& skin) {
    using namespace folio::UI::Build;
    namespace Theme = folio::UI::Theme;
    // Below the reader menu's corner.
    constexpr float TOP = 140;
    constexpr float HEIGHT = 64;
    constexpr float PAGE_WIDTH = 120;
    constexpr float BUTTON_WIDTH = 120;
    // The page box, two buttons and four half-spacing gaps: one at each end and one on either side
    // of the first button. That is 120 + 240 = 360, plus two full spacings.
    constexpr float WIDTH = PAGE_WIDTH + 2 * BUTTON_WIDTH + 4 * Theme::SPACING / 2;
    Engine::SceneObject& root = Place(parent, "TestMenu", Theme::SPACING, TOP, WIDTH, HEIGHT);
    auto& menu = root.AddComponent<NovelTestMenu>();
    Paint(root, Theme::TOAST).raycastTarget = true;
    float x = Theme::SPACING / 2;
    menu.pageText = &Write(Place(root, "Page", x, 0, PAGE_WIDTH, HEIGHT), "0", Theme::FONT_SMALL,
                           Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    x += PAGE_WIDTH + Theme::SPACING / 2;
    const float buttonTop = 6;
    const float buttonHeight = HEIGHT - 2 * buttonTop;
    ButtonParts save = Button(Place(root, "Save", x, buttonTop, BUTTON_WIDTH, buttonHeight), skin, Lang::Local::Tr("Save"));
    save.label->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    menu.saveBtn = save.button;
    x += BUTTON_WIDTH + Theme::SPACING / 2;
    ButtonParts path = Button(Place(root, "Path", x, buttonTop, BUTTON_WIDTH, buttonHeight), skin, Lang::Local::Tr("Path"),
                              folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    path.label->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    menu.pathBtn = path.button;
    // Init skips null buttons, so it must follow both button assignments. The services are still
    // null here and are checked at each use.
    menu.Init();
    root.SetActive(false);
    return menu;
}

}  // namespace folio::Tests::UI
