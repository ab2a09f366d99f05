/*
 * Shows a server error in one of two forms, chosen by the overload of Show. With a time the button
 * is hidden and the time goes into the text; with a payload the button appears, and OnClick opens
 * or copies what was stored. Both forms fill the labels through SetTexts, which builds its text
 * keys from the error type's name.
 */
#include "ui/error_window.h"

#include "core/format.h"
#include "core/log.h"
#include "engine/button.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "platform/sdl/services.h"
#include "ui/build.h"
#include "user/local.h"

namespace folio::UI {

void ErrorWindow::Init() {
    // Both click handlers test this token before touching the window, so a late click on a
    // destroyed window does nothing.
    std::weak_ptr<const void> alive = LivenessToken();
    if (btn != nullptr) {
        btn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                OnClick();
            }
        });
    }
    if (closeBtn != nullptr) {
        closeBtn->onClick.Add([this, alive] {
            if (!alive.expired()) {
                Hide(false);
            }
        });
    }
}

void ErrorWindow::SetTexts(Server::ErrorType type, const std::string& timeText) {
    const std::string name(Server::ErrorTypeName(type));
    if (title != nullptr) {
        title->SetText(Lang::Local::Tr("Error title: " + name));
    }
    if (text != nullptr) {
        const std::string info = Lang::Local::Tr("Error info: " + name);
        // An empty time means there is nothing to insert, and the text is used as it is without
        // going through Format.
        text->SetText(timeText.empty() ? info : Format(info, {std::string_view(timeText)}));
    }
}

void ErrorWindow::Show(Server::ErrorType type, Clock::TimePoint time) {
    if (btn != nullptr) {
        btn->sceneObject().SetActive(false);
    }
    // Without a clock in the services, "today" is judged by the system clock.
    const Clock& clock = services.clock != nullptr ? *services.clock : Clock::System();
    const std::string when = Platform::IsSameLocalDay(time, clock.Now(), services.dates)
                                 ? Platform::FormatShortTime(time, services.dates)
                                 : Platform::FormatShortDateTime(time, services.dates);
    SetTexts(type, when);
    BaseShow();
}

void ErrorWindow::Show(Server::ErrorType type, DataType kind, std::string payload) {
    // Kept until the press, when OnClick reads them. The form with a time leaves old values here,
    // but its button is hidden.
    dataType = kind;
    data = std::move(payload);
    SetTexts(type, "");
    if (btn != nullptr) {
        btn->sceneObject().SetActive(true);
    }
    if (btnText != nullptr) {
        btnText->SetText(Lang::Local::Tr(kind == DataType::Link ? "Go to link" : "Copy error info"));
    }
    BaseShow();
}

void ErrorWindow::OnClick() {
    if (dataType == DataType::Link) {
        // A missing opener and a refused link end in the same warning. The null test must come
        // first.
        if (services.urls == nullptr || !services.urls->OpenUrl(data)) {
            Log::Warning("link not opened (only http and https links are): " + data);
        }
    } else if (services.clipboard != nullptr) {
        services.clipboard->SetText(data);
    }
}

ErrorWindow& BuildErrorWindow(Engine::SceneObject& parent, const Skin& skin, ErrorWindow::Services services) {
    using namespace Build;
    constexpr Vec2 SIZE{Theme::WINDOW_WIDTH, 560};
    constexpr float BUTTON_WIDTH = 420;
    WindowParts w = Window(parent, "ErrorWindow", skin, SIZE);
    auto& window = w.root->AddComponent<ErrorWindow>();
    window.windowAO = w.animated;
    // The services hold plain pointers, so the clipboard, opener and clock must outlive the
    // window.
    window.services = std::move(services);
    const MessageParts message = MessageLayout(w, skin, SIZE, Theme::TEXT_ERROR);
    window.title = message.title;
    window.text = message.text;
    window.closeBtn = message.close;
    const float rowWidth = SIZE.x - 2 * Theme::PADDING;
    // No layout group here, so the button is centred by hand: a row of 560 gives a left edge of
    // (560 - 420) / 2 = 70.
    ButtonParts button = Button(Place(*message.buttons, "Button", (rowWidth - BUTTON_WIDTH) / 2, 0, BUTTON_WIDTH,
                                      Theme::BUTTON_HEIGHT),
                                skin, "");
    window.btn = button.button;
    window.btnText = button.label;
    window.Init();
    return window;
}

}  // namespace folio::UI
