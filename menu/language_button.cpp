/*
 * Shows one language as a pressable row and supplies its icon. BuildLanguageButton makes the
 * parts, then Init fills them for a language and connects the press. LanguageIconFiles returns the
 * function that Init asks for a picture; it reads and decodes files on demand and remembers the
 * results. When no picture comes back, the badge shows the language's code.
 */
#include "menu/language_button.h"

#include <map>
#include <optional>
#include <vector>

#include "core/log.h"
#include "core/read_file.h"
#include "core/text.h"
#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "platform/sdl/services.h"
#include "ui/build.h"
#include "user/local.h"

namespace folio::Menu::UI {

// May run again on the same button: key, callback and texts are replaced, while the click handler
// is added only the first time.
void LanguageButton::Init(const Lang::LanguagesAsset::LangInfo& info, std::function<void(const std::string&)> onPress) {
    key = info.key;
    onClick = std::move(onPress);
    std::shared_ptr<const Engine::Sprite> picture = icons ? icons(info) : nullptr;
    if (icon != nullptr && picture) {
        icon->sprite = picture;
        icon->color = folio::UI::Theme::TINT;
    }
    if (code != nullptr) {
        code->SetText(folio::text::ToUpper(info.key));
        // The code and the picture share the badge, so the code is visible only without a picture.
        // A key "en" would then read "EN".
        code->sceneObject().SetActive(!picture);
    }
    if (text != nullptr) {
        text->SetText(Lang::Local::Tr(info.name));
    }
    if (button != nullptr && !connected_) {
        connected_ = true;
        button->onClick.Add([this, alive = LivenessToken()] {
            // Reads onClick and key when pressed, so the handler follows the latest Init.
            if (!alive.expired() && onClick) {
                onClick(key);
            }
        });
    }
}

LanguageIcons LanguageIconFiles(std::filesystem::path folder, const Platform::IPictureDecoder& decoder) {
    // Held through a shared pointer so that all copies of the returned function use one cache.
    auto cache = std::make_shared<std::map<std::string, std::shared_ptr<const Engine::Sprite>>>();
    // The decoder is kept by reference and has to outlive the returned function and its copies.
    return [folder = std::move(folder), &decoder, cache](const Lang::LanguagesAsset::LangInfo& info)
               -> std::shared_ptr<const Engine::Sprite> {
        if (info.icon.empty()) {
            return nullptr;
        }
        // Keyed by icon name, not by language, so two languages naming the same file share one
        // sprite. A stored null counts as known too, which is why a bad file is neither read nor
        // logged again.
        if (auto known = cache->find(info.icon); known != cache->end()) {
            return known->second;
        }
        std::shared_ptr<const Engine::Sprite> sprite;
        const std::filesystem::path file = folder / info.icon;
        if (std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(file)) {
            std::string error;
            sprite = decoder.DecodePicture(*bytes, file.string(), &error);
            if (!sprite) {
                Log::Warning("The language icon " + file.string() + " is not a picture: " + error);
            }
        } else {
            Log::Warning("Cannot read the language icon " + file.string());
        }
        (*cache)[info.icon] = sprite;
        return sprite;
    };
}

LanguageButton& BuildLanguageButton(Engine::SceneObject& object, const folio::UI::Skin& skin, LanguageIcons icons) {
    using namespace folio::UI::Build;
    namespace Theme = folio::UI::Theme;
    constexpr float BADGE = 60;
    auto& language = object.AddComponent<LanguageButton>();
    language.icons = std::move(icons);
    // The label starts empty; Init writes the language's name.
    ButtonParts parts = Button(object, skin, "", folio::UI::SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    language.button = parts.button;
    // The name sits right of the badge.
    parts.label->sceneObject().rectTransform().SetOffsetMin({Theme::SPACING + BADGE + Theme::SPACING, Theme::SPACING});
    language.text = parts.label;
    // The badge covers SPACING + 4 to SPACING + 64 from the left edge, and the name starts at 2 *
    // SPACING + 60.
    Engine::SceneObject& badge = Anchor(object, "Icon", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {Theme::SPACING + 4, 2},
                                        {BADGE, BADGE});
    // Without a picture the badge is a plain tile with the code on it.
    language.icon = &Paint(badge, Theme::ICON);
    language.icon->preserveAspect = true;
    language.code =
        &Write(Stretch(badge, "Code"), "", Theme::FONT_SMALL, Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_DARK);
    language.code->SetWrapping(false);
    return language;
}

}  // namespace folio::Menu::UI
