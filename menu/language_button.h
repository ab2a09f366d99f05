#pragma once
// One language to pick: its icon (a badge with the language's code when it has no picture),
// its name through the interface texts, and a press that hands its code on.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/component.h"
#include "user/languages_asset.h"

namespace folio::Engine {
class Button;
class Image;
class Label;
class SceneObject;
struct Sprite;
}  // namespace folio::Engine
namespace folio::Platform {
class IPictureDecoder;
}
namespace folio::UI {
class Skin;
}

namespace folio::Menu::UI {

// The picture of a language's icon; null when it has none.
using LanguageIcons = std::function<std::shared_ptr<const Engine::Sprite>(const Lang::LanguagesAsset::LangInfo&)>;

class LanguageButton : public Engine::Component {
public:
    LanguageButton() : Component(Engine::Tick::None) {}

    Engine::Image* icon = nullptr;
    // The code written on the badge when there is no picture.
    Engine::Label* code = nullptr;
    Engine::Label* text = nullptr;
    Engine::Button* button = nullptr;
    LanguageIcons icons;
    std::string key;
    std::function<void(const std::string&)> onClick;

    void Init(const Lang::LanguagesAsset::LangInfo& info, std::function<void(const std::string&)> onPress);

private:
    bool connected_ = false;
};

// The pictures the languages list names, read from `folder` (where the list is) once each;
// a picture that cannot be read is logged once and the badge shows the code instead.
LanguageIcons LanguageIconFiles(std::filesystem::path folder, const Platform::IPictureDecoder& decoder);

// A language button over `object` (which the caller has placed).
LanguageButton& BuildLanguageButton(Engine::SceneObject& object, const folio::UI::Skin& skin, LanguageIcons icons);

}  // namespace folio::Menu::UI
