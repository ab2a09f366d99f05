#pragma once
// Promo codes: the window behind the menu's gift button, with the code field over the table of
// promotional tasks (follow a link, get a reward) and both resource icons shown. An activated
// gift flies its gems and keys into the panel before its message shows.

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "server/promocode_request.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class InputField;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Platform {
class IUrlOpener;
}
namespace folio::Server {
class IRequestSender;
}
namespace folio::UI {
class DialogueWindow;
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI
namespace folio::User {
class Promocodes;
}

namespace folio::Menu::UI {

class PromocodeInput final : public Engine::Component {
public:
    static constexpr float FLY_TIME = 0.5f;
    PromocodeInput() : Component(Engine::Tick::None) {}

    folio::UI::InteractableWindowBase* window = nullptr;
    Engine::InputField* input = nullptr;
    Engine::Button* btn = nullptr;
    Server::IRequestSender* requests = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    folio::UI::DialogueWindow* infoWindow = nullptr;
    std::string gemsFormat = "<sprite=1> {0}";
    std::string keysFormat = "<sprite=0> {0}";

    void Init();
    // What the button does.
    void Send();
    void OnActivationResult(const Server::PromocodeRequest::ActivationInfo& info);

private:
    void Unfreeze();
    void Message(const std::string& text, const std::string& button);
};

class PromoTaskRow final : public Engine::Component {
public:
    PromoTaskRow() : Component(Engine::Tick::None) {}
    Engine::Label* text = nullptr;
    Engine::Label* btnText = nullptr;
    Engine::Button* btn = nullptr;
    Engine::Color normalColor{1, 1, 1, 1};
    Engine::Color activatedColor{1, 1, 1, 1};
    Platform::IUrlOpener* urls = nullptr;
    std::string link;

    void Init(const Server::TaskPromoInfo& info);
    void OpenLink();
};

class PromoTasksTable final : public Engine::Component {
public:
    PromoTasksTable() : Component(Engine::Tick::None) {}
    User::Promocodes* promocodes = nullptr;
    std::function<PromoTaskRow&(Engine::SceneObject& rowsAnchor)> rowTemplate;
    Engine::SceneObject* rowsAnchor = nullptr;

    void UpdateInfo();
    const std::vector<PromoTaskRow*>& rows() const { return rows_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::vector<PromoTaskRow*> rows_;
    uint64_t handle_ = 0;
};

class PromocodeWindow final : public folio::UI::InteractableWindowBase {
public:
    static constexpr const char* SCREEN_NAME = "promocode";
    Engine::Button* closeBtn = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    PromocodeInput* promocodeInput = nullptr;
    PromoTasksTable* tasks = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;

    void Init();
    void Show();
    void OnHide() override;
    void Hide(bool forceHide) override;
};

struct PromocodeServices {
    Server::IRequestSender* requests = nullptr;
    User::Promocodes* promocodes = nullptr;
    folio::UI::IResourcesPanel* resources = nullptr;
    Platform::IUrlOpener* urls = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;
};

PromocodeWindow& BuildPromocodeWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                      const PromocodeServices& services);
// The gift button that opens `window`, `size` units square, at (x, y) from `parent`'s top-left.
Engine::Button& BuildGiftButton(Engine::SceneObject& parent, const folio::UI::Skin& skin, float x, float y,
                                float size, PromocodeWindow& window);

}  // namespace folio::Menu::UI
