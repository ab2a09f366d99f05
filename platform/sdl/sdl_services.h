#pragma once
// The services of services.h on SDL.

#include <functional>
#include <string>

#include "platform/sdl/services.h"

namespace folio::Platform {

class SdlClipboard final : public IClipboard {
public:
    std::string GetText() const override;
    bool SetText(std::string_view text) override;
};

class SdlUrlOpener final : public IUrlOpener {
public:
    // What actually opens a checked address (SDL_OpenURL by default; tests record instead).
    using Launcher = std::function<bool(const std::string& url)>;
    SdlUrlOpener();
    explicit SdlUrlOpener(Launcher launcher) : launch_(std::move(launcher)) {}
    bool OpenUrl(std::string_view url) override;

private:
    Launcher launch_;
};

// Follows SDL's text input state: the keyboard shows while an input field has the focus on a
// device with an on-screen keyboard. SDL does not report its height, and desktops have none.
class SdlScreenKeyboard final : public IScreenKeyboard {
public:
    bool visible() const override;
    float height() const override { return 0; }
};

}  // namespace folio::Platform
