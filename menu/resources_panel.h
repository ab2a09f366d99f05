#pragma once
// The gems and keys panel on the Menu scene's top canvas: both counters, with the "+" that
// opens the gems advertising window on the gems icon. When enabled it binds the counters to
// the player's gems and keys.

#include <functional>

#include "engine/component.h"
#include "ui/resource_counters.h"

namespace folio::Engine {
class Button;
class ObjectTemplate;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Loading {
class Pool;
}
namespace folio::UI {
class Skin;
}
namespace folio::User {
class IUserResource;
}

namespace folio::Menu::UI {

class AdsGemsWindow;
class ResourceIcon;

class ResourcesPanel final : public Engine::Component, public folio::UI::IResourcesPanel {
public:
    ResourcesPanel() : Component(Engine::Tick::None) {}

    User::IUserResource* gems = nullptr;
    User::IUserResource* keys = nullptr;
    ResourceIcon* gemsIconView = nullptr;
    ResourceIcon* keysIconView = nullptr;

    void SetStateAll(bool showed) override;
    void GemsOnly() override;
    void KeysOnly() override;
    void PopStateAll() override;
    folio::UI::IResourceCounter& gemsIcon() override;
    folio::UI::IResourceCounter& keysIcon() override;

protected:
    void OnEnable() override;
};

// Opens the gems advertising window.
class AdsGemButton final : public Engine::Component {
public:
    static constexpr const char* ADS_KEY = "Rewarded_Gems";
    AdsGemButton() : Component(Engine::Tick::None) {}
    AdsGemsWindow* adsWindow = nullptr;
    Engine::Button* btn = nullptr;
    void Init();
};

struct ResourcesPanelParts {
    ResourcesPanel* panel = nullptr;
    AdsGemButton* gemButton = nullptr;
    // The template of the flying icons (owned by the panel's object).
    const Engine::ObjectTemplate* gemFly = nullptr;
    const Engine::ObjectTemplate* keyFly = nullptr;
};

// The panel along the top of `canvas` (both icons start hidden; screens push what they
// show), flying icons taken from `pool`.
ResourcesPanelParts BuildResourcesPanel(Engine::SceneObject& canvas, const folio::UI::Skin& skin,
                                        User::IUserResource& gems, User::IUserResource& keys, Loading::Pool& pool);

}  // namespace folio::Menu::UI
