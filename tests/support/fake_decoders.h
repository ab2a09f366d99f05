/*
 * Both doubles recognise their input by a short marker at its start, so a test can write asset
 * bytes as plain strings and needs no real media. A refusal is a null result, plus a message built
 * from the asset's name when the caller passed an error pointer. The decode methods are const, so
 * the counters they update are mutable.
 */
#pragma once
// Picture and sound decoders without SDL: a "picture" is the text "PIC w h", a sound "OggS..."
// or "ID3..." bytes; anything else is refused. Each decode is counted.

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio.h"
#include "engine/image.h"
#include "platform/sdl/services.h"

namespace folio::testing {

class FakePictureDecoder final : public Platform::IPictureDecoder {
public:
    std::shared_ptr<const Engine::Sprite> DecodePicture(std::span<const uint8_t> bytes, std::string name,
                                                        std::string* error) const override {
        // Counted before the check, so refused input counts too.
        ++decodes;
        // The copy gives sscanf the terminating null that a span does not promise.
        const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        int w = 0;
        int h = 0;
        // Both numbers must parse: "PIC 64 32" gives a 64 by 32 sprite, while "PIC 64" converts
        // one value and is refused.
        if (std::sscanf(text.c_str(), "PIC %d %d", &w, &h) != 2) {
            if (error != nullptr) {
                *error = name + ": not a picture";
            }
            return nullptr;
        }
        return std::make_shared<Engine::Sprite>(
            Engine::Sprite{std::move(name), {static_cast<float>(w), static_cast<float>(h)}, nullptr});
    }
    std::span<const std::string_view> pictureFormats() const override { return FORMATS; }
    static constexpr std::string_view FORMATS[] = {"png"};
    mutable int decodes = 0;
};

class FakeSoundDecoder final : public Platform::ISoundDecoder {
public:
    std::shared_ptr<const Engine::AudioClip> DecodeSound(std::span<const uint8_t> bytes, std::string name,
                                                         Platform::SoundType type, std::string* error) const override {
        ++decodes;
        lastType = type;
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const bool ogg = text.starts_with("OggS");
        const bool mpeg = text.starts_with("ID3");
        // A named format accepts just its own marker, so "ID3" bytes asked for as OggVorbis are
        // refused; any other type value accepts either marker.
        const bool fits = type == Platform::SoundType::OggVorbis ? ogg : type == Platform::SoundType::Mpeg ? mpeg : ogg || mpeg;
        if (!fits) {
            if (error != nullptr) {
                *error = name + ": not a sound of that type";
            }
            return nullptr;
        }
        auto clip = std::make_shared<Engine::AudioClip>();
        clip->name = std::move(name);
        clip->length = 1;
        return clip;
    }
    mutable int decodes = 0;
    mutable Platform::SoundType lastType = Platform::SoundType::Any;
};

}  // namespace folio::testing
