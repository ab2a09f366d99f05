#pragma once
// The language chooser: one button per language of the table, in the table's order. The
// callback given to Show runs once: with the chosen code, or with none when the chooser was
// closed without a choice.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menu/language_button.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class PlayerWaits;
class Skin;
}  // namespace folio::UI

namespace folio::Menu::UI {

class LanguageSelectWindow : public folio::UI::WindowBase {
public:
    using OnSelect = std::function<void(const std::optional<std::string>& key)>;
    static constexpr const char* SCREEN = "language";

    // Set in the scene.
    Lang::LanguagesAsset* languages = nullptr;
    Engine::Button* closeBtn = nullptr;
    Engine::SceneObject* buttonsAnchor = nullptr;
    std::function<LanguageButton&(Engine::SceneObject& anchor)> buttonTemplate;
    folio::UI::PlayerWaits* waits = nullptr;
    OnSelect onSelect;

    // Connects the close button and makes the language buttons.
    void Init();
    void Show(OnSelect callback);
    void OnShow() override;
    void Hide(bool forceHide) override;
    using WindowBase::Hide;
    void OnSelectKey(const std::string& key);
    void Close();
    const std::vector<LanguageButton*>& buttons() const { return buttons_; }

protected:
    void OnDestroy() override;

private:
    void Finish(const std::optional<std::string>& key);
    std::vector<LanguageButton*> buttons_;
};

// The chooser (hidden) under `parent`, with its buttons made for `languages`.
LanguageSelectWindow& BuildLanguageSelectWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                                Lang::LanguagesAsset& languages, LanguageIcons icons);

}  // namespace folio::Menu::UI
