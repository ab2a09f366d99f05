#pragma once
// The error window: a title and a text chosen by the error's type ("Error title: Server",
// "Error info: Server", ... through the interface texts), and a button that copies the error
// details or opens a link. A maintenance window names when the maintenance ends: only the
// time when that is today, else the date and the time.

#include <string>

#include "core/clock.h"
#include "platform/device/date_format.h"
#include "server/error_window.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::Platform {
class IClipboard;
class IUrlOpener;
}  // namespace folio::Platform

namespace folio::UI {

class Skin;

class ErrorWindow : public WindowBase, public Server::IErrorWindow {
public:
    using DataType = Server::ErrorDataType;

    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::Button* btn = nullptr;
    Engine::Label* btnText = nullptr;
    // Hides the window (optional).
    Engine::Button* closeBtn = nullptr;
    DataType dataType = DataType::Clipboard;
    std::string data;

    // Where the button's data goes, and "today" for the maintenance end.
    struct Services {
        Platform::IClipboard* clipboard = nullptr;
        Platform::IUrlOpener* urls = nullptr;
        const Clock* clock = nullptr;
        Platform::DateFormatOptions dates;
    };
    Services services;

    // Connects the buttons (the builder calls it once the fields are set).
    void Init();

    void Show(Server::ErrorType type, Clock::TimePoint time) override;
    void Show(Server::ErrorType type, DataType kind, std::string payload) override;
    void OnClick();

private:
    void SetTexts(Server::ErrorType type, const std::string& timeText);
};

ErrorWindow& BuildErrorWindow(Engine::SceneObject& parent, const Skin& skin, ErrorWindow::Services services);

}  // namespace folio::UI
