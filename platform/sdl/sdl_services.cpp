/*
 * Connects the clipboard, browser and on-screen keyboard interfaces to SDL, beside two checks that
 * work on bytes alone: the start of a sound and the text of an address. OpenUrl runs the address
 * check before its launcher, so a refused address does not get that far. Setting the clipboard or
 * opening a page logs a warning when it fails and returns false.
 */
#include "platform/sdl/sdl_services.h"

#include <SDL.h>

#include "core/log.h"
#include "core/text.h"

namespace folio::Platform {

bool LooksLikeSoundType(std::span<const uint8_t> bytes, SoundType type) {
    switch (type) {
        case SoundType::Any:
            return true;
        case SoundType::OggVorbis:
            return bytes.size() >= 4 && bytes[0] == 'O' && bytes[1] == 'g' && bytes[2] == 'g' && bytes[3] == 'S';
        case SoundType::Mpeg:
            // A frame sync is eleven set bits. FF FB passes, as FB & E0 is E0; FF D8 does not, as
            // D8 & E0 is C0.
            return (bytes.size() >= 3 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') ||
                   (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0);
    }
    return false;
}

bool IsOpenableUrl(std::string_view url) {
    size_t rest = 0;
    const size_t colon = url.find("://");
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string_view scheme = url.substr(0, colon);
    if (!folio::text::EqualsIgnoreCase(scheme, "http") &&
        !folio::text::EqualsIgnoreCase(scheme, "https")) {
        return false;
    }
    rest = colon + 3;
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and count as control
    // characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    // A host must follow the scheme.
    return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#';
}

std::string SdlClipboard::GetText() const {
    char* text = SDL_GetClipboardText();
    std::string out = text != nullptr ? text : "";
    SDL_free(text);
    return out;
}

bool SdlClipboard::SetText(std::string_view text) {
    // The view need not end in a zero, which SDL's C string must.
    const std::string copy(text);
    if (SDL_SetClipboardText(copy.c_str()) != 0) {
        Log::Warning(std::string("Clipboard not set: ") + SDL_GetError());
        return false;
    }
    return true;
}

SdlUrlOpener::SdlUrlOpener()
    : launch_([](const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }) {}

bool SdlUrlOpener::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open an address that is not http or https");
        return false;
    }
    if (!launch_(std::string(url))) {
        Log::Warning(std::string("Could not open the browser: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlScreenKeyboard::visible() const {
    return SDL_HasScreenKeyboardSupport() == SDL_TRUE && SDL_IsTextInputActive() == SDL_TRUE;
}

}  // namespace folio::Platform
