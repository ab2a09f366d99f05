#pragma once
// Small system services the interface asks of the platform. No SDL types here: the system code
// holds these interfaces, and the SDL backend (sdl_services.h) or a test double implements them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace folio::Engine {
struct AudioClip;
struct Sprite;
}  // namespace folio::Engine

namespace folio::Platform {

// Pictures downloaded or loaded as bytes become sprites the renderer draws.
class IPictureDecoder {
public:
    virtual ~IPictureDecoder() = default;
    // Null with `error` set (when given) for bytes that are not a readable picture.
    virtual std::shared_ptr<const Engine::Sprite> DecodePicture(std::span<const uint8_t> bytes,
                                                                std::string name,
                                                                std::string* error) const = 0;
    // The file formats it reads ("png", "jpeg").
    virtual std::span<const std::string_view> pictureFormats() const = 0;
};

// What a sound is expected to be. Any reads whatever the backend knows; the others refuse
// bytes of another kind.
enum class SoundType { Any, Mpeg, OggVorbis };

// Sounds as bytes (Ogg Vorbis, MP3) become clips the audio backend plays.
class ISoundDecoder {
public:
    virtual ~ISoundDecoder() = default;
    virtual std::shared_ptr<const Engine::AudioClip> DecodeSound(std::span<const uint8_t> bytes,
                                                                 std::string name, SoundType type,
                                                                 std::string* error) const = 0;
};

// Whether the bytes start the way an Ogg stream or an MPEG audio file (an ID3 tag or a frame
// sync) does.
bool LooksLikeSoundType(std::span<const uint8_t> bytes, SoundType type);

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Empty when the clipboard holds no text.
    virtual std::string GetText() const = 0;
    virtual bool SetText(std::string_view text) = 0;
};

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // Opens the page in the system browser. Only http and https addresses are opened; anything
    // else (files, scripts, other programs' schemes) is refused with false.
    virtual bool OpenUrl(std::string_view url) = 0;
};

class IScreenKeyboard {
public:
    virtual ~IScreenKeyboard() = default;
    virtual bool visible() const = 0;
    // Pixels of the screen the keyboard covers; 0 when hidden and on desktop.
    virtual float height() const = 0;
};

// An absolute http or https address with a host and no spaces or control characters.
bool IsOpenableUrl(std::string_view url);

}  // namespace folio::Platform
