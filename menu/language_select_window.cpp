/*
 * Lets the player pick a language and reports the outcome through a callback. Init makes a button
 * per language, and Show stores the callback, renews the names and opens the window. A press or
 * the close button both end in Finish, which hides the window and hands over the key or nothing.
 * While shown, the window posts a wait listing its buttons as options, and Hide and OnDestroy
 * withdraw it.
 */
#include "menu/language_select_window.h"

#include "engine/button.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "ui/localized_text.h"
#include "ui/player_waits.h"
#include "ui/screen_wait.h"
#include "user/local.h"

namespace folio::Menu::UI {
namespace {

namespace Theme = folio::UI::Theme;
constexpr float ROW_HEIGHT = 88;
constexpr float ROW_SPACING = 14;

}  // namespace

// Meant to run once, after the fields are set: each run adds another close handler and another set
// of buttons. Without languages, anchor or template, only the close button is connected.
void LanguageSelectWindow::Init() {
    std::weak_ptr<const void> alive = LivenessToken();
    if (closeBtn != nullptr) {
        closeBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                Close();
            }
        });
    }
    if (languages == nullptr || buttonsAnchor == nullptr || !buttonTemplate) {
        return;
    }
    float y = 0;
    for (const Lang::LanguagesAsset::LangInfo& info : languages->langs()) {
        LanguageButton& button = buttonTemplate(*buttonsAnchor);
        auto& rt = button.sceneObject().rectTransform();
        // Stretches the row across the anchor and hangs it from the top edge, so a zero width
        // delta means full width.
        rt.SetAnchors({0, 1}, {1, 1});
        rt.SetPivot({0.5f, 1});
        rt.SetAnchoredPosition({0, -y});
        rt.SetSizeDelta({0, ROW_HEIGHT});
        rt.SetLocalScale({1, 1, 1});
        button.sceneObject().SetActive(true);
        button.Init(info, [this, alive](const std::string& key) {
            if (!alive.expired()) {
                OnSelectKey(key);
            }
        });
        buttons_.push_back(&button);
        // Each row starts 88 + 14 = 102 below the one before: 0, 102, 204.
        y += ROW_HEIGHT + ROW_SPACING;
    }
}

void LanguageSelectWindow::Show(OnSelect callback) {
    onSelect = std::move(callback);
    // The names follow the interface texts, which a language change replaces.
    if (languages != nullptr) {
        for (LanguageButton* button : buttons_) {
            auto info = languages->languages().find(button->key);
            if (info != languages->languages().end() && button->text != nullptr) {
                // These names were written with SetText, so they are looked up again here by the
                // button's key.
                button->text->SetText(Lang::Local::Tr(info->second.name));
            }
        }
    }
    folio::UI::RefreshTexts(sceneObject());
    BaseShow();
    if (folio::UI::ShowsAtOnce(*this)) {
        // A window that is shown at once gets its OnShow from here, after BaseShow.
        OnShow();
    }
}

// The languages are the wait's options, in the table's order.
void LanguageSelectWindow::OnShow() {
    std::vector<folio::UI::WaitOption> options;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        folio::UI::WaitOption option;
        option.control = &buttons_[i]->rectTransform();
        // The index is the button's place in buttons_, which Init filled in table order.
        option.index = static_cast<int32_t>(i);
        options.push_back(std::move(option));
    }
    folio::UI::PostScreenWait(waits, this, SCREEN, closeBtn, std::move(options));
}

// The wait goes first, so its options are not on offer while the window is hiding.
void LanguageSelectWindow::Hide(bool forceHide) {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    WindowBase::Hide(forceHide);
}

// Covers a window destroyed without a Hide, as the wait was posted under this pointer.
void LanguageSelectWindow::OnDestroy() {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

// The conversion to an optional copies the key, so Finish does not depend on the button's own
// string.
void LanguageSelectWindow::OnSelectKey(const std::string& key) { Finish(key); }

void LanguageSelectWindow::Close() { Finish(std::nullopt); }

// Only while shown: the callback is taken and cleared, the window hides, then it is called.
void LanguageSelectWindow::Finish(const std::optional<std::string>& key) {
    if (!isActive()) {
        return;
    }
    // Taken before hiding, so a second press finds no callback and the choice is reported once. It
    // also leaves onSelect free for the callback to call Show again with a new one.
    OnSelect taken = std::move(onSelect);
    onSelect = nullptr;
    Hide(false);
    if (taken) {
        taken(key);
    }
}

LanguageSelectWindow& BuildLanguageSelectWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                                Lang::LanguagesAsset& languages, LanguageIcons icons) {
    using namespace folio::UI::Build;
    const float count = static_cast<float>(languages.langs().size());
    // Three languages need 3 * 88 + 2 * 14 = 292. The maximum keeps an empty table from giving a
    // negative gap.
    const float listHeight = count * ROW_HEIGHT + std::max(0.0f, count - 1) * ROW_SPACING;
    const Vec2 size{Theme::WINDOW_WIDTH - 80, 2 * Theme::PADDING + TITLE_HEIGHT + Theme::SPACING + listHeight};
    WindowParts w = Window(parent, "LanguageSelectWindow", skin, size);
    auto& window = w.root->AddComponent<LanguageSelectWindow>();
    window.windowAO = w.animated;
    window.languages = &languages;
    Engine::SceneObject& panel = *w.panel;
    const TitleParts title = TitleRow(panel, skin, size.x);
    folio::UI::Localize(*title.title, "Language");
    window.closeBtn = title.close;
    window.buttonsAnchor = &Place(panel, "Buttons", Theme::PADDING, Theme::PADDING + TITLE_HEIGHT + Theme::SPACING,
                                  size.x - 2 * Theme::PADDING, listHeight);
    // Each button gets its own copy of the icon function. The skin is held by reference and has to
    // outlive the window.
    window.buttonTemplate = [&skin, icons = std::move(icons)](Engine::SceneObject& anchor) -> LanguageButton& {
        return BuildLanguageButton(anchor.CreateChild("Language"), skin, icons);
    };
    // Comes last because it uses the close button, anchor, template and table set above.
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI
