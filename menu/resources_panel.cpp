/*
 * Builds the gems and keys panel and passes visibility changes to its two counters.
 * BuildResourcesPanel assembles everything under an inactive root and activates it last, so
 * OnEnable binds the counters when their fields are already set. Each visibility method pushes one
 * state on both icons and PopStateAll takes one from both, which keeps the two stacks level as
 * long as changes go through the panel.
 */
#include "menu/resources_panel.h"

#include <memory>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/object_template.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "loading/pool.h"
#include "menu/ads_windows.h"
#include "menu/fly_particle.h"
#include "menu/resource_icon.h"
#include "ui/animated_object.h"
#include "ui/build.h"
#include "user/resource.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
namespace SkinSprites = folio::UI::SkinSprites;
using namespace folio::UI::Build;

void ResourcesPanel::OnEnable() {
    if (gemsIconView != nullptr && gems != nullptr) {
        gemsIconView->SetResource(*gems);
    }
    if (keysIconView != nullptr && keys != nullptr) {
        keysIconView->SetResource(*keys);
    }
}

// Unlike OnEnable, this and the methods below use both views without a null check, so they must be
// set first.
void ResourcesPanel::SetStateAll(bool showed) {
    gemsIconView->ChangeState(showed);
    keysIconView->ChangeState(showed);
}

// The keys icon gets a push too, even if it is already hidden; otherwise PopStateAll would take
// off a state that belongs to an earlier screen.
void ResourcesPanel::GemsOnly() {
    gemsIconView->ChangeState(true);
    keysIconView->ChangeState(false);
}

void ResourcesPanel::KeysOnly() {
    gemsIconView->ChangeState(false);
    keysIconView->ChangeState(true);
}

void ResourcesPanel::PopStateAll() {
    gemsIconView->PopState();
    keysIconView->PopState();
}

folio::UI::IResourceCounter& ResourcesPanel::gemsIcon() { return *gemsIconView; }
folio::UI::IResourceCounter& ResourcesPanel::keysIcon() { return *keysIconView; }

// Call once, after btn is set, since each call adds another handler. The window is looked up at
// the click, so adsWindow may be filled in later; until then a click does nothing.
void AdsGemButton::Init() {
    if (btn == nullptr) {
        return;
    }
    // The handler holds a bare pointer to this component, so it tests the token before reading any
    // member.
    std::weak_ptr<const void> alive = LivenessToken();
    btn->onClick.Add([this, alive] {
        if (!alive.expired() && adsWindow != nullptr) {
            adsWindow->Show();
        }
    });
}

namespace {

constexpr Engine::Vec2 PILL{200, 64};
constexpr Engine::Vec2 TIMER{136, 44};
constexpr float ICON = 52;
constexpr float PILL_TOP = 16;
// A hidden counter slides up out of the screen; a hidden countdown tucks under its pill.
constexpr float HIDE_RISE = 140;
// -64 + 6 = -58 from the pill's top, so the shown countdown overlaps the pill's lower edge by 6
// units and the remaining 38 of its 44 hang below.
constexpr float TIMER_SHOWN_Y = -PILL.y + 6;
// Hidden, it spans -8 to -52, wholly within the pill's height of 64.
constexpr float TIMER_HIDDEN_Y = -8;
constexpr float FLY_ICON = 48;
constexpr Engine::Color TIMER_BACK{0.16f, 0.18f, 0.27f, 0.92f};

std::unique_ptr<Engine::ObjectTemplate> FlyTemplate(std::string name, const folio::UI::Skin& skin,
                                                    std::string_view sprite, Engine::Color plain) {
    // The recipe keeps the skin by reference and the sprite name as a view, so both must outlive
    // the template.
    return std::make_unique<Engine::ObjectTemplate>(name, [&skin, sprite, plain](Engine::SceneObject& o) {
        o.rectTransform().SetSizeDelta({FLY_ICON, FLY_ICON});
        Picture(o, skin, sprite, plain);
        o.AddComponent<Loading::PooledObject>();
        o.AddComponent<Animation::AnimatedObject>();
        o.AddComponent<FlyParticle>();
    });
}

// Sets the starting look by hand to match ResourceIcon's flags, which begin as hidden; its toggles
// are not built until the first change.
void Hidden(Engine::CanvasGroup& group) {
    group.SetAlpha(0);
    group.SetInteractable(false);
    group.SetBlocksRaycasts(false);
}

ResourceIcon& BuildIcon(Engine::SceneObject& parent, std::string name, float centreX, const folio::UI::Skin& skin,
                        std::string_view sprite, Engine::Color plain, bool withTimer) {
    // Hidden at first: the screens push what they show.
    const Engine::Vec2 shown{0, -PILL_TOP};
    // -16 + 140 puts the pill's top 124 units above the parent's top edge and its bottom 60 above.
    // A countdown hanging out reaches 102 below the pill's top, so it ends 22 above the edge and
    // is out of view too.
    const Engine::Vec2 hidden{shown.x, shown.y + HIDE_RISE};
    Engine::SceneObject& root = Anchor(parent, std::move(name), {centreX, 1}, {centreX, 1}, {0.5f, 1}, hidden, PILL);
    Hidden(root.AddComponent<Engine::CanvasGroup>());
    auto& icon = root.AddComponent<ResourceIcon>();
    icon.rootAO = &root.AddComponent<Animation::AnimatedObject>();
    icon.rootShowOffset = shown;
    icon.rootHideOffset = hidden;

    // Without a timer, timerAO and timerText stay null, and ResourceIcon then skips the
    // countdown's animation and text.
    if (withTimer) {
        // Made first, so that it is drawn behind the pill when it tucks under it.
        Engine::SceneObject& timer =
            Anchor(root, "Timer", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, TIMER_HIDDEN_Y}, TIMER);
        Hidden(timer.AddComponent<Engine::CanvasGroup>());
        icon.timerAO = &timer.AddComponent<Animation::AnimatedObject>();
        icon.timerShowOffset = {0, TIMER_SHOWN_Y};
        icon.timerHideOffset = {0, TIMER_HIDDEN_Y};
        SlicedPanel(timer, skin, SkinSprites::PLATE, TIMER_BACK).color = TIMER_BACK;
        icon.timerText = &Write(Stretch(timer, "Text", {8, 2, 8, 0}), "", Theme::FONT_SMALL,
                                Engine::TextAnchor::LowerCenter, Theme::TEXT_ON_DARK);
        icon.timerText->SetWrapping(false);
        icon.timerText->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    }
    SlicedPanel(Stretch(root, "Plate"), skin, SkinSprites::PLATE, Theme::PLATE);
    // Centred vertically in the pill: (64 - 52) / 2 leaves 6 units above and below.
    Engine::SceneObject& picture = Place(root, "Icon", 8, (PILL.y - ICON) / 2, ICON, ICON);
    Picture(picture, skin, sprite, plain);
    icon.iconTransform = &picture.rectTransform();
    // The text starts at 52 + 14 = 66 and is 200 - 52 - 22 = 126 wide, so it ends at 192, 8 units
    // short of the pill's right end.
    icon.countText = &Write(Place(root, "Count", ICON + 14, 0, PILL.x - ICON - 22, PILL.y), "0", Theme::FONT_BODY,
                            Engine::TextAnchor::MiddleLeft, Theme::TEXT_ON_DARK);
    icon.countText->SetWrapping(false);
    icon.countText->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BODY);
    Engine::SceneObject& mark = Place(root, "Unlimited", PILL.x - 70, 0, 60, PILL.y);
    Write(mark, "\u221e", Theme::FONT_HEADLINE, Engine::TextAnchor::MiddleCenter, Theme::BUTTON);
    // UpdateState switches the mark only for a resource that can be unlimited; for others it stays
    // off from here.
    mark.SetActive(false);
    icon.infiniteMark = &mark;
    return icon;
}

}  // namespace

ResourcesPanelParts BuildResourcesPanel(Engine::SceneObject& canvas, const folio::UI::Skin& skin,
                                        User::IUserResource& gems, User::IUserResource& keys, Loading::Pool& pool) {
    // Right of the corner buttons and the gift button at the top-left, apart from the gear at
    // the top-right.
    constexpr float KEYS_X = 0.406f;
    constexpr float GEMS_X = 0.697f;
    // The button's centre lies 26 + 6 = 32 units inside the pill's right end, so it covers 142 to
    // 194. The gems count is narrowed to 200 - 52 - 22 - 52 - 6 = 68, ends at 134 and leaves a gap
    // of 8.
    constexpr float PLUS = 52;

    Engine::SceneObject& root = Stretch(canvas, "ResourcesPanel");
    // Kept inactive while the parts are added, so that OnEnable does not run before the resources
    // and views are in place.
    root.SetActive(false);
    auto& panel = root.AddComponent<ResourcesPanel>();
    panel.gems = &gems;
    panel.keys = &keys;
    ResourcesPanelParts parts;
    parts.panel = &panel;

    // This component on the root owns both templates; the icons and the returned parts hold plain
    // pointers that are valid only while it lives.
    auto& flyTemplates = root.AddComponent<FlyTemplates>();
    flyTemplates.gem = FlyTemplate("GemFly", skin, SkinSprites::GEM, Theme::BUTTON);
    flyTemplates.key = FlyTemplate("KeyFly", skin, SkinSprites::KEY, Theme::BUTTON_PAID);
    parts.gemFly = flyTemplates.gem.get();
    parts.keyFly = flyTemplates.key.get();

    // Only the keys counter is built with a countdown.
    panel.keysIconView = &BuildIcon(root, "Keys", KEYS_X, skin, SkinSprites::KEY, Theme::BUTTON_PAID, true);
    panel.gemsIconView = &BuildIcon(root, "Gems", GEMS_X, skin, SkinSprites::GEM, Theme::BUTTON, false);
    for (auto [icon, fly] : {std::pair{panel.keysIconView, parts.keyFly}, std::pair{panel.gemsIconView, parts.gemFly}}) {
        icon->pool = &pool;
        icon->flyTemplate = fly;
    }

    // The "+" at the gems icon's right end opens the gems advertising window.
    Engine::SceneObject& plus = Anchor(panel.gemsIconView->sceneObject(), "AdsGemButton", {1, 0.5f}, {1, 0.5f},
                                       {0.5f, 0.5f}, {-PLUS / 2 - 6, 0}, {PLUS, PLUS});
    ButtonParts plusButton = Button(plus, skin, "+");
    plusButton.label->SetFontSize(Theme::FONT_TITLE);
    plusButton.label->SetAutoSize(false, Theme::FONT_TITLE, Theme::FONT_TITLE);
    plusButton.label->SetMargins({});
    auto& gemButton = plus.AddComponent<AdsGemButton>();
    gemButton.btn = plusButton.button;
    // Must follow the assignment of btn, because Init returns without connecting anything when it
    // is null.
    gemButton.Init();
    parts.gemButton = &gemButton;
    // The count leaves room for the "+".
    panel.gemsIconView->countText->rectTransform().SetSizeDelta({PILL.x - ICON - 22 - PLUS - 6, PILL.y});

    // With all fields filled, the panel can now be enabled and bind its counters.
    root.SetActive(true);
    return parts;
}

}  // namespace folio::Menu::UI
