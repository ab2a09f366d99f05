/*
 * Shows a promotional banner with some text and a single button that closes it. Show sets a state
 * on the resources panel and posts a screen wait; Hide pops that state and OnHide withdraws the
 * wait, so each opening is undone by one closing. The builder sets the pointers, closeBtn
 * included, before it calls Init.
 */
#include "menu/promotion_window.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/screen_wait.h"
#include "ui/build.h"
#include "ui/resource_counters.h"
#include "user/local.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using namespace folio::UI::Build;

void PromotionWindow::Init() {
    if (closeBtn != nullptr) {
        closeBtn->onClick.Add([this, alive = LivenessToken()] {
            if (!alive.expired()) {
                Close();
            }
        });
    }
}

// Does nothing on an open window, so that SetStateAll runs once for each PopStateAll in Hide.
void PromotionWindow::Show() {
    if (isActive()) {
        return;
    }
    if (resourcesPanel != nullptr) {
        resourcesPanel->SetStateAll(false);
    }
    BaseShow();
    PostScreenWait(waits, this, SCREEN_NAME, closeBtn != nullptr ? &closeBtn->rectTransform() : nullptr);
}

// Ignores a click that arrives when the window is already closed.
void PromotionWindow::Close() {
    if (isActive()) {
        Hide(false);
    }
}

void PromotionWindow::OnHide() {
    WithdrawScreenWait(waits, this);
    WindowBase::OnHide();
}

void PromotionWindow::Hide(bool forceHide) {
    // The state is popped only if the window is open, and this is tested before the base class
    // hides it. A Hide without a Show therefore leaves the panel's state alone.
    if (isActive() && resourcesPanel != nullptr) {
        resourcesPanel->PopStateAll();
    }
    WindowBase::Hide(forceHide);
}

PromotionWindow& BuildPromotionWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                      folio::UI::IResourcesPanel* resourcesPanel, folio::UI::PlayerWaits* waits) {
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH + 40, 700};
    constexpr float BANNER_HEIGHT = 260;
    constexpr Color BANNER{0.93f, 0.62f, 0.16f, 1};
    WindowParts w = Window(parent, "PromotionWindow", skin, SIZE);
    auto& window = w.root->AddComponent<PromotionWindow>();
    window.windowAO = w.animated;
    window.resourcesPanel = resourcesPanel;
    window.waits = waits;
    const float inner = SIZE.x - 2 * Theme::PADDING;

    // A bright banner with the offer's headline, the text under it and one button that closes.
    Engine::SceneObject& banner = Place(*w.panel, "Banner", Theme::PADDING, Theme::PADDING + 40, inner, BANNER_HEIGHT);
    SlicedPanel(banner, skin, folio::UI::SkinSprites::CARD, BANNER).color = BANNER;
    Engine::Label& headline = Write(Stretch(banner, "Headline", {Theme::PADDING, 24, Theme::PADDING, 24}),
                                    Lang::Local::Tr("Promotion title"), Theme::FONT_HEADLINE + 8,
                                    Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);
    headline.SetAutoSize(true, Theme::FONT_TITLE, Theme::FONT_HEADLINE + 8);
    // The button is placed up from the bottom edge and the text down from the banner; the text box
    // takes what lies between, less SPACING on each side.
    const float textTop = Theme::PADDING + 40 + BANNER_HEIGHT + Theme::SPACING;
    const float buttonTop = SIZE.y - Theme::PADDING - Theme::BUTTON_HEIGHT;
    Write(Place(*w.panel, "Text", Theme::PADDING, textTop, inner, buttonTop - Theme::SPACING - textTop),
          Lang::Local::Tr("Promotion text"), Theme::FONT_BODY, Engine::TextAnchor::MiddleCenter)
        .SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
    constexpr float BUTTON_WIDTH = 320;
    window.closeBtn = Button(Place(*w.panel, "Close", (SIZE.x - BUTTON_WIDTH) / 2, buttonTop, BUTTON_WIDTH,
                                   Theme::BUTTON_HEIGHT),
                             skin, Lang::Local::Tr("Promotion button"))
                          .button;
    // Comes last because Init attaches its handler only if closeBtn is already set.
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI
