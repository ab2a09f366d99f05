#pragma once
// Pictures as the renderer draws them. A Texture is what an engine Sprite carries in its opaque
// `texture` slot when this backend made it; TextureLoader decodes PNG and JPEG bytes into such
// sprites and says why when it cannot.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/image.h"
#include "platform/sdl/services.h"

namespace folio::Platform {

class Texture {
public:
    // Takes ownership of `texture`. The renderer's liveness token keeps the destructor from
    // touching a texture its renderer already freed.
    Texture(SDL_Texture* texture, int width, int height, bool opaque,
            std::weak_ptr<const void> rendererAlive);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    SDL_Texture* handle() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // Every pixel fully opaque: drawn without blending while nothing fades it.
    bool opaque() const { return opaque_; }

    // The Texture behind a sprite made by this backend; null for sprites made elsewhere.
    static const Texture* From(const Engine::Sprite& sprite);

private:
    SDL_Texture* texture_;
    int width_;
    int height_;
    bool opaque_;
    std::weak_ptr<const void> rendererAlive_;
};

struct DecodedSprite {
    std::shared_ptr<const Engine::Sprite> sprite;  // null on failure
    std::string error;                             // why, on failure
    explicit operator bool() const { return sprite != nullptr; }
};

// True for every pixel of a 32-bit surface with alpha 255 (or a surface without alpha).
bool SurfaceIsOpaque(SDL_Surface* surface);

class TextureLoader final : public IPictureDecoder {
public:
    // `rendererAlive` expires when the renderer goes (see SceneRenderer::LivenessToken).
    TextureLoader(SDL_Renderer* renderer, std::weak_ptr<const void> rendererAlive)
        : renderer_(renderer), rendererAlive_(std::move(rendererAlive)) {}

    // PNG or JPEG bytes; anything else, or a damaged file, is a failure (also logged as a warning).
    DecodedSprite Decode(std::span<const uint8_t> bytes, std::string name) const;
    // A sprite from a surface already in memory (the surface is not taken).
    DecodedSprite FromSurface(SDL_Surface* surface, std::string name) const;
    // A sprite of one colour (for rectangles drawn from pictures in tests and the gallery).
    DecodedSprite Solid(int width, int height, uint32_t argb, std::string name) const;

    static constexpr std::string_view FORMATS[] = {"png", "jpeg"};

    std::shared_ptr<const Engine::Sprite> DecodePicture(std::span<const uint8_t> bytes,
                                                        std::string name,
                                                        std::string* error) const override;
    std::span<const std::string_view> pictureFormats() const override { return FORMATS; }

private:
    SDL_Renderer* renderer_;
    std::weak_ptr<const void> rendererAlive_;
};

}  // namespace folio::Platform
