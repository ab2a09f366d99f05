/*
 * Turns encoded pictures or one plain colour into sprites backed by SDL textures. Decode and Solid
 * both end in FromSurface, which converts the surface, uploads it and hands the result to a
 * Texture that owns it. A Texture is listed in a shared registry, under a mutex, from its
 * constructor to its destructor, and Texture::From looks there before it casts a sprite's untyped
 * pointer. The weak rendererAlive_ is checked before a texture is created and again before it is
 * destroyed.
 */
#include "platform/sdl/texture.h"

#include <SDL_image.h>

#include <mutex>
#include <unordered_set>

#include "core/log.h"

namespace folio::Platform {
namespace {

// The textures this backend made, so that an opaque sprite slot filled by someone else is
// never taken for one of ours.
std::mutex registryLock;
// Hold registryLock for as long as the returned set is in use; the function does not take it.
std::unordered_set<const void*>& Registry() {
    static std::unordered_set<const void*> live;
    return live;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

Texture::Texture(SDL_Texture* texture, int width, int height, bool opaque,
                 std::weak_ptr<const void> rendererAlive)
    : texture_(texture),
      width_(width),
      height_(height),
      opaque_(opaque),
      rendererAlive_(std::move(rendererAlive)) {
    std::lock_guard lock(registryLock);
    Registry().insert(this);
}

Texture::~Texture() {
    {
        // The address leaves the registry before the texture goes, and the lock is released before
        // SDL is called.
        std::lock_guard lock(registryLock);
        Registry().erase(this);
    }
    // SDL destroys a renderer's textures together with the renderer, so after that the pointer is
    // stale and must not be destroyed again.
    if (texture_ != nullptr && !rendererAlive_.expired()) {
        SDL_DestroyTexture(texture_);
    }
}

const Texture* Texture::From(const Engine::Sprite& sprite) {
    const void* p = sprite.texture.get();
    if (p == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(registryLock);
    // The address is only compared until it is found, so a foreign object is not read through the
    // wrong type.
    return Registry().contains(p) ? static_cast<const Texture*>(p) : nullptr;
}

bool SurfaceIsOpaque(SDL_Surface* surface) {
    if (surface->format->Amask == 0) {
        return true;
    }
    // Other pixel sizes with alpha are not scanned; answering false merely keeps their alpha
    // channel.
    if (surface->format->BytesPerPixel != 4) {
        return false;
    }
    const uint32_t amask = surface->format->Amask;
    bool opaque = true;
    SDL_LockSurface(surface);
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            // One pixel short of full alpha settles it; the flag ends the outer loop as well.
            if ((row[x] & amask) != amask) {
                opaque = false;
                break;
            }
        }
    }
    SDL_UnlockSurface(surface);
    return opaque;
}

DecodedSprite TextureLoader::FromSurface(SDL_Surface* surface, std::string name) const {
    DecodedSprite out;
    if (renderer_ == nullptr || rendererAlive_.expired()) {
        out.error = "no renderer for " + name;
        return out;
    }
    const bool opaque = SurfaceIsOpaque(surface);
    // Opaque pictures lose their alpha channel so that the renderer can copy them unblended.
    SurfacePtr converted(SDL_ConvertSurfaceFormat(
        surface, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) {
        out.error = name + ": " + SDL_GetError();
        return out;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, converted.get());
    if (texture == nullptr) {
        out.error = name + ": " + SDL_GetError();
        return out;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto owned =
        std::make_shared<const Texture>(texture, surface->w, surface->h, opaque, rendererAlive_);
    auto sprite = std::make_shared<Engine::Sprite>();
    sprite->name = std::move(name);
    sprite->size = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
    sprite->texture = owned;
    out.sprite = std::move(sprite);
    return out;
}

DecodedSprite TextureLoader::Decode(std::span<const uint8_t> bytes, std::string name) const {
    DecodedSprite out;
    // The stream reads the caller's bytes in place, without a copy. Empty input gives null here
    // and ends in the warning below.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) {
        out.error = name + ": " + SDL_GetError();
    } else if (IMG_isPNG(rw) == 0 && IMG_isJPG(rw) == 0) {
        SDL_RWclose(rw);
        out.error = name + ": not a PNG or JPEG picture";
    } else {
        // The 1 makes IMG_Load_RW close the stream even when it fails, so only the branch that
        // refuses the format closes it by hand.
        SurfacePtr surface(IMG_Load_RW(rw, 1));
        if (!surface) {
            out.error = name + ": " + IMG_GetError();
        } else {
            return FromSurface(surface.get(), std::move(name));
        }
    }
    Log::Warning("Picture not decoded: " + out.error);
    return out;
}

std::shared_ptr<const Engine::Sprite> TextureLoader::DecodePicture(std::span<const uint8_t> bytes,
                                                                   std::string name,
                                                                   std::string* error) const {
    DecodedSprite decoded = Decode(bytes, std::move(name));
    // `error` is written on failure only; after a success it keeps what it held.
    if (!decoded && error != nullptr) {
        *error = decoded.error;
    }
    return decoded.sprite;
}

DecodedSprite TextureLoader::Solid(int width, int height, uint32_t argb, std::string name) const {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return DecodedSprite{nullptr, name + ": " + SDL_GetError()};
    }
    // The surface is ARGB8888, so `argb` is already a pixel. 0xFF204060 is then found opaque and
    // loses its alpha channel, while 0x80204060 keeps it.
    SDL_FillRect(surface.get(), nullptr, argb);
    return FromSurface(surface.get(), std::move(name));
}

}  // namespace folio::Platform
