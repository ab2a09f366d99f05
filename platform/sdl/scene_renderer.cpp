/*
 * Draws a World's scenes through SDL, parents before children and siblings in order, so later
 * objects cover earlier ones. Draw resets the frame's state, then Visit carries group alpha,
 * clipping and scroll culling down the tree and hands each graphic to its drawing method. World y
 * runs upwards and SDL's downwards, hence the outputHeight_ - y in these methods. On the software
 * renderer, pictures are resized, sliced or tinted once into cached copies, which are built after
 * a second request in the following frame, so that animated sizes do not fill the cache. Sweep
 * frees what has gone idle.
 */
#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/log.h"
#include "core/text.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "engine/world.h"

namespace folio::Platform {
namespace {

using Engine::Affine;
using Engine::Color;
using Engine::Rect;
using Engine::Vec2;

// Labels not drawn for this many frames give their textures back.
constexpr uint64_t LABEL_IDLE_FRAMES = 120;
// While a label's scale keeps changing (a window zooming in) its texture is stretched and
// redrawn sharp at most this often.
constexpr uint64_t RESCALE_INTERVAL = 8;

// Rounds to the nearest step, so 0.5 gives 128.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(Engine::Clamp01(v) * 255.0f));
}

// Leaves alpha out: orange (1, 0.5, 0) gives 0xFF8000 at any opacity. Label textures are keyed by
// this value, so a fading label is not redrawn.
uint32_t PackRgb(Color c) {
    return (static_cast<uint32_t>(ToByte(c.r)) << 16) | (static_cast<uint32_t>(ToByte(c.g)) << 8) |
           ToByte(c.b);
}

// True for pure scaling and moving, mirrored or not. A quarter turn fails the test and takes the
// rotated paths.
bool AxisAligned(const Affine& m) {
    return std::fabs(m.b) < 1e-6f && std::fabs(m.c) < 1e-6f;
}

SDL_Color ToSdl(Color c) {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Fractions of the free space left of and below the text block for each alignment.
float HorizontalFraction(Engine::TextAnchor a) {
    switch (a) {
        case Engine::TextAnchor::UpperCenter:
        case Engine::TextAnchor::MiddleCenter:
        case Engine::TextAnchor::LowerCenter:
            return 0.5f;
        case Engine::TextAnchor::UpperRight:
        case Engine::TextAnchor::MiddleRight:
        case Engine::TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}
// The share of the free height that goes above the text: 0 keeps it at the top, 1 pushes it to the
// bottom. Callers subtract it from the upper edge, as y grows upwards there.
float TopFraction(Engine::TextAnchor a) {
    switch (a) {
        case Engine::TextAnchor::MiddleLeft:
        case Engine::TextAnchor::MiddleCenter:
        case Engine::TextAnchor::MiddleRight:
            return 0.5f;
        case Engine::TextAnchor::LowerLeft:
        case Engine::TextAnchor::LowerCenter:
        case Engine::TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

// Both the renderer and the text layout are borrowed and must outlive this object; the destructor
// still needs the renderer to free its textures.
SceneRenderer::SceneRenderer(SDL_Renderer* renderer, const TtfTextLayout& text)
    : renderer_(renderer), text_(&text) {
    SDL_RendererInfo info{};
    // Decides between plain SDL calls and the cached copies and direct pixel writes. If the query
    // fails, the plain calls are used.
    software_ =
        SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

SceneRenderer::~SceneRenderer() {
    for (auto& [label, entry] : labels_) {
        if (entry.texture != nullptr) {
            SDL_DestroyTexture(entry.texture);
        }
    }
    for (auto& [key, copy] : scaled_) {
        Release(copy);
    }
    for (auto& [rgb, solid] : solids_) {
        SDL_DestroyTexture(solid.texture);
    }
    for (SDL_Texture* texture : {puff_, scratch_, stretched_}) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
}

size_t SceneRenderer::ScaledKeyHash::operator()(const ScaledKey& k) const {
    // The source counts by address, and a freed picture's address may come back for a new one. A
    // matching key is therefore not enough, and the lookups also compare the stored weak pointer.
    size_t h = std::hash<const void*>{}(k.source);
    for (int v : {k.src.x, k.src.y, k.src.w, k.src.h, k.width, k.height}) {
        h = h * 1000003u ^ static_cast<size_t>(v);
    }
    return h;
}

// The clear is put off until something is about to be drawn, and is skipped when that is an opaque
// rectangle over the whole output. On a 1280 by 720 output a background from 0,0 to 1280,720 saves
// it, while one a pixel narrower does not. Drawing methods call this before their first pixel; one
// that did not would have its work wiped by the next caller. Pass null for anything translucent or
// not rectangular.
void SceneRenderer::ClearUnlessCovered(const SDL_FRect* cover) {
    if (!needsClear_) {
        return;
    }
    needsClear_ = false;
    // Under a clip even a full-size rectangle leaves old pixels outside it. SDL_RenderClear itself
    // ignores the clip, so a late clear still reaches the whole output.
    if (cover != nullptr && clips_.empty() && cover->x <= 0 && cover->y <= 0 &&
        cover->x + cover->w >= outputWidth_ && cover->y + cover->h >= outputHeight_) {
        return;
    }
    const SDL_Color clear = ToSdl(clearColor);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
}

void SceneRenderer::FillRect(const SDL_FRect& dst, SDL_Color c) {
    // Opaque fills, and any fill on an accelerated renderer, go straight to SDL. Translucent ones
    // on the software renderer are blended into the window's pixels or, failing that, copied from
    // a texture of that colour.
    if (c.a == 255 || !software_) {
        ClearUnlessCovered(c.a == 255 ? &dst : nullptr);
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    ClearUnlessCovered(nullptr);
    // Whole pixels, so that the colour texture is copied without scaling.
    const int x0 = static_cast<int>(std::lround(dst.x));
    const int y0 = static_cast<int>(std::lround(dst.y));
    // Rounds both edges and subtracts, so that neighbours meet: from 10.4 with width 5.3 the edges
    // are 10 and 16, and a rectangle starting at 15.7 begins at 16 too.
    const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0;
    const int h = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
    if (w <= 0 || h <= 0) {
        return;
    }
    // Straight into the window's pixels it is faster still.
    if (Raster::Target target; WindowPixels(target)) {
        Raster::BlendRect(target, SDL_Rect{x0, y0, w, h}, c);
        return;
    }
    const uint32_t rgb =
        (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
    // One texture serves a colour at all its opacities, as alpha is applied on copying. It grows
    // to the larger of both sizes on each axis, so 100 by 20 followed by 30 by 50 makes 100 by 50,
    // and later fills copy a corner of it.
    SolidColour& solid = solids_[rgb];
    if (solid.texture == nullptr || solid.width < w || solid.height < h) {
        if (solid.texture != nullptr) {
            SDL_DestroyTexture(solid.texture);
        }
        solid.width = std::max(w, solid.width);
        solid.height = std::max(h, solid.height);
        SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, solid.width, solid.height, 32,
                                                          SDL_PIXELFORMAT_RGB888));
        if (!surface) {
            return;
        }
        SDL_FillRect(surface.get(), nullptr, rgb);
        solid.texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
        if (solid.texture == nullptr) {
            return;
        }
        SDL_SetTextureBlendMode(solid.texture, SDL_BLENDMODE_BLEND);
    }
    solid.lastUsed = frame_;
    SDL_SetTextureAlphaMod(solid.texture, c.a);
    const SDL_Rect src{0, 0, w, h};
    const SDL_Rect at{x0, y0, w, h};
    SDL_RenderCopy(renderer_, solid.texture, &src, &at);
}

void SceneRenderer::Release(ScaledCopy& copy) {
    for (SDL_Texture* texture : {copy.texture, copy.tinted}) {
        if (texture != nullptr) {
            SDL_DestroyTexture(texture);
        }
    }
    copy.texture = copy.tinted = nullptr;
}

// Returns the texture to draw and changes c to the colour and alpha still to be applied. For
// half-transparent red, a copy with alpha gets 255,0,0,128 worked in and c becomes full white. An
// opaque copy gets just the red, and c keeps the 128. When no tinted texture is used, c is left
// alone and the caller applies it to the plain copy.
SDL_Texture* SceneRenderer::Tinted(ScaledCopy& copy, SDL_Color& c, int width, int height) {
    Uint32 format = 0;
    if (SDL_QueryTexture(copy.texture, &format, nullptr, nullptr, nullptr) != 0) {
        return copy.texture;
    }
    // An opaque copy blends with a fade quickly as it is: only its colour is worked in.
    const bool withAlpha = SDL_ISPIXELFORMAT_ALPHA(format);
    const SDL_Color baked{c.r, c.g, c.b, withAlpha ? c.a : uint8_t{255}};
    const uint32_t tint = (static_cast<uint32_t>(baked.r) << 24) | (static_cast<uint32_t>(baked.g) << 16) |
                          (static_cast<uint32_t>(baked.b) << 8) | baked.a;
    if (tint == 0xFFFFFFFFu) {
        return copy.texture;
    }
    if (copy.tinted == nullptr || copy.tint != tint) {
        // Tinting waits until the same colour is asked for in two frames running: first asked in
        // frame 10, it is built in frame 11. A colour that changes each frame would otherwise
        // rebuild the texture each time. This must be worked out before the request is noted
        // below.
        const bool steady = copy.askedTint == tint && copy.tintAskedAt + 1 == frame_;
        if (copy.tintAskedAt != frame_ || copy.askedTint != tint) {
            copy.askedTint = tint;
            copy.tintAskedAt = frame_;
        }
        if (!steady) {
            return copy.texture;
        }
        if (copy.tinted != nullptr) {
            SDL_DestroyTexture(copy.tinted);
        }
        copy.tinted = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (copy.tinted == nullptr) {
            return copy.texture;
        }
        copy.tint = tint;
        // Drawing queued for the window goes out before the target changes. The window becomes the
        // target again inside Readable, which also may swap the new texture for another.
        SDL_RenderFlush(renderer_);
        SDL_SetRenderTarget(renderer_, copy.tinted);
        // Unblended, so the tinted colour and alpha are written as they are.
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(copy.texture, baked.r, baked.g, baked.b);
        SDL_SetTextureAlphaMod(copy.texture, baked.a);
        SDL_RenderCopy(renderer_, copy.texture, nullptr, nullptr);
        copy.tinted = Readable(copy.tinted);
        // The plain copy is still drawn blended whenever the tint is not steady. Its colour and
        // alpha settings may stay, as callers set them before each draw.
        SDL_SetTextureBlendMode(copy.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(copy.tinted, SDL_BLENDMODE_BLEND);
    }
    c = SDL_Color{255, 255, 255, withAlpha ? uint8_t{255} : c.a};
    return copy.tinted;
}

// Must be called while copy is still the render target, since it reads the pixels back from there.
// On the software renderer it moves them into a streaming texture, the kind DrawStraight accepts,
// destroys copy and returns the new one. If a step fails, or on other renderers, copy itself comes
// back. Either way the window is the target afterwards, and the caller has to set the blend mode,
// as a new texture starts without the old one's.
SDL_Texture* SceneRenderer::Readable(SDL_Texture* copy) {
    SDL_RenderFlush(renderer_);
    Uint32 format = 0;
    int w = 0;
    int h = 0;
    SDL_Texture* kept = nullptr;
    if (software_ && SDL_QueryTexture(copy, &format, nullptr, &w, &h) == 0) {
        kept = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, w, h);
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (kept != nullptr && SDL_LockTexture(kept, nullptr, &pixels, &pitch) == 0) {
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, format, pixels, pitch) == 0;
        SDL_UnlockTexture(kept);
        if (!read) {
            SDL_DestroyTexture(kept);
            kept = nullptr;
        }
    } else if (kept != nullptr) {
        SDL_DestroyTexture(kept);
        kept = nullptr;
    }
    // Comes after the read, which works on the current target, and before copy is destroyed.
    SDL_SetRenderTarget(renderer_, nullptr);
    if (kept == nullptr) {
        return copy;
    }
    SDL_DestroyTexture(copy);
    return kept;
}

// Blends a cached copy into the window's pixels without SDL and returns true once drawn. On false
// nothing of the copy has been drawn, and the caller goes through SDL. It takes only unscaled
// streaming textures whose colour is already worked in; alpha may still be left in c.
bool SceneRenderer::DrawStraight(SDL_Texture* copy, const SDL_Rect& at, SDL_Color c) {
    Uint32 format = 0;
    int access = 0;
    int w = 0;
    int h = 0;
    if (c.r != 255 || c.g != 255 || c.b != 255 || SDL_QueryTexture(copy, &format, &access, &w, &h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || w != at.w || h != at.h ||
        (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888)) {
        return false;
    }
    Raster::Target target;
    // Asked last among the checks, because it runs the pending clear and flushes the queue. The
    // shifts make sure that window pixels have the same channel order as the copy, so that words
    // can be blended without reordering.
    if (!WindowPixels(target) || target.rShift != 16 || target.gShift != 8 || target.bShift != 0) {
        return false;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(copy, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    // The pitch is in bytes and the pixels are 4 bytes wide, so a pitch of 400 is 100 pixels.
    Raster::BlendPicture(target, at, static_cast<const uint32_t*>(pixels), pitch / 4,
                         format == SDL_PIXELFORMAT_ARGB8888, c.a);
    SDL_UnlockTexture(copy);
    return true;
}

// Gives direct access to the window's pixels, or false when they do not match the renderer's
// coordinates one to one: another target, a scale, a partial viewport or a surface of a different
// size.
bool SceneRenderer::WindowPixels(Raster::Target& out) {
    if (!software_ || SDL_GetRenderTarget(renderer_) != nullptr) {
        return false;
    }
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    if (window == nullptr) {
        return false;
    }
    float scaleX = 0, scaleY = 0;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    const int w = static_cast<int>(outputWidth_);
    const int h = static_cast<int>(outputHeight_);
    if (scaleX != 1 || scaleY != 1 || viewport.x != 0 || viewport.y != 0 || viewport.w != w || viewport.h != h) {
        return false;
    }
    // Direct writes skip SDL's queue, so the clear and whatever was drawn earlier must land first,
    // or they would cover the new pixels when flushed later.
    ClearUnlessCovered(nullptr);
    SDL_RenderFlush(renderer_);
    // The software renderer draws a window into the window's own surface.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->w != w || surface->h != h) {
        return false;
    }
    // SDL's clip rectangle does not hold for direct writes, so the current one goes along with the
    // target.
    const SDL_Rect clip = clips_.empty() ? SDL_Rect{0, 0, w, h} : clips_.back();
    return Raster::Target::Of(surface, clip, out);
}

// Returns a copy of the src part at exactly width by height, or null when there is none yet and
// the caller has to let SDL scale. A size first asked for in frame 5 is noted, and the copy is
// built when frame 6 asks again. A picture that grows each frame has a new key each time and gets
// no copy.
SceneRenderer::ScaledCopy* SceneRenderer::ScaledFor(const std::shared_ptr<const void>& source,
                                                    SDL_Texture* texture, const SDL_Rect& src, int width,
                                                    int height, bool opaque) {
    const ScaledKey key{source.get(), src, width, height};
    auto it = scaled_.find(key);
    // The lock fails or differs when the address now belongs to another picture. Such an entry is
    // released further down, before its replacement is stored.
    if (it != scaled_.end() && it->second.source.lock() == source) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    asked_.push_back(key);
    if (std::find(askedBefore_.begin(), askedBefore_.end(), key) == askedBefore_.end()) {
        return nullptr;
    }
    if (it != scaled_.end()) {
        Release(it->second);
        scaled_.erase(it);
    }
    SDL_Texture* copy =
        SDL_CreateTexture(renderer_, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888,
                          SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr) {
        return nullptr;
    }
    SDL_RenderFlush(renderer_);
    // SDL keeps the window's clip and viewport aside while a texture is the target, so the clip
    // stack needs no repair afterwards.
    SDL_SetRenderTarget(renderer_, copy);
    // Unblended, the picture's alpha is written as it is. The texture is shared, and an earlier
    // draw may have left its tint on it, so colour and alpha are reset as well.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    SDL_RenderCopy(renderer_, texture, &src, nullptr);
    copy = Readable(copy);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return &scaled_.emplace(key, ScaledCopy{source, copy, frame_}).first->second;
}

// Draws one frame; showing it is left to the caller. The counter goes up first, because the caches
// compare it to tell this frame from the last.
void SceneRenderer::Draw(const Engine::World& world) {
    ++frame_;
    stats_ = {};
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    outputHeight_ = static_cast<float>(h);
    outputWidth_ = static_cast<float>(w);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    needsClear_ = true;
    // The requests of the last frame become the list that new ones are checked against, and this
    // frame starts an empty one.
    std::swap(askedBefore_, asked_);
    asked_.clear();
    for (size_t s = 0; s < world.sceneCount(); ++s) {
        const Engine::Scene& scene = world.GetScene(s);
        for (size_t r = 0; r < scene.rootCount(); ++r) {
            Visit(scene.GetRoot(r), 1.0f);
        }
    }
    // With nothing drawn the clear is still due, or the last picture would stay.
    ClearUnlessCovered(nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // An unused texture goes at the first multiple of 60 after more than 120 idle frames, so
    // between 121 and 180 frames after its last use.
    if (frame_ % 60 == 0) {
        Sweep();
    }
}

// Draws the object's own graphics, then its children, then the caret. alpha is the product of the
// groups above, and outerScroll the scroll view that culling works against, if there is one.
void SceneRenderer::Visit(const Engine::SceneObject& object, float alpha, const Engine::ScrollRect* outerScroll) {
    if (!object.activeInHierarchy()) {
        return;
    }
    if (object.HasRole(Engine::SceneObject::HAS_CANVAS_GROUP)) {
        float own = 1;
        bool ignoreParents = false;
        object.ForEachComponent<Engine::CanvasGroup>([&](const Engine::CanvasGroup& g) {
            if (g.enabled()) {
                own *= g.alpha();
                ignoreParents = ignoreParents || g.ignoreParentGroups();
            }
        });
        // Groups multiply: 0.5 inside 0.5 gives 0.25. A group that ignores its parents starts
        // again from 1 and would give 0.5. Disabled groups count for neither.
        alpha = (ignoreParents ? 1.0f : alpha) * own;
    }
    // Nothing under a fully transparent group can show.
    if (alpha <= 0) {
        return;
    }
    if (object.HasRole(Engine::SceneObject::HAS_GRAPHIC)) {
        const Affine toWorld = object.rectTransform().localToWorld();
        object.ForEachComponent<Engine::Graphic>([&](const Engine::Graphic& g) {
            if (!g.enabled()) {
                return;
            }
            if (const auto* image = dynamic_cast<const Engine::Image*>(&g)) {
                DrawImage(*image, toWorld, alpha);
            } else if (const auto* label = dynamic_cast<const Engine::Label*>(&g)) {
                DrawLabel(*label, toWorld, alpha);
            } else if (const auto* particles = dynamic_cast<const Engine::ParticleSystem*>(&g)) {
                DrawParticles(*particles, toWorld, alpha);
            } else if (const auto* lightning = dynamic_cast<const Engine::Lightning*>(&g)) {
                DrawLightning(*lightning, toWorld, alpha);
            }
        });
    }
    if (object.childCount() == 0) {
        return;
    }
    // Scroll views show their content only inside the viewport, and input fields their text
    // only inside the field.
    const Engine::RectTransform* clipTo = nullptr;
    if (const auto* scroll = object.GetComponent<Engine::ScrollRect>();
        scroll != nullptr && scroll->enabled()) {
        clipTo = scroll->viewport != nullptr ? scroll->viewport : &object.rectTransform();
    } else if (const auto* field = object.GetComponent<Engine::InputField>();
               field != nullptr && field->enabled()) {
        clipTo = &object.rectTransform();
    }
    const bool clips = clipTo != nullptr;
    // Pushed after the object's own graphics, so a scroll view's background is not cut to the
    // viewport, and popped after the caret, so that the caret is.
    if (clips) {
        PushClip(*clipTo);
    }
    const Engine::ScrollRect* inner = Engine::ScrollCulling::Enter(object, outerScroll);
    Engine::ScrollCulling culling;
    const bool culls = culling.Begin(object, inner);
    for (size_t i = 0; i < object.childCount(); ++i) {
        const Engine::SceneObject& child = object.GetChild(i);
        // A child judged outside is skipped together with everything below it.
        if (!culls || !culling.Outside(child)) {
            Visit(child, alpha, inner);
        }
    }
    // After the children, so that the caret lies over the field's text.
    if (focused_ != nullptr && &focused_->sceneObject() == &object) {
        DrawCaret(*focused_, alpha);
    }
    if (clips) {
        PopClip();
    }
}

// Finds the caret by laying out the label's text again with the settings DrawLabel uses, so that
// both agree on lines and alignment.
void SceneRenderer::DrawCaret(const Engine::InputField& field, float alpha) {
    const Engine::Label* label = field.textComponent;
    // The caret blinks by frame count, 30 frames shown and 30 hidden: frame 75 gives 2 and shows
    // it, frame 45 gives 1 and hides it.
    if (label == nullptr || !field.isFocused() || !label->isActiveAndEnabled() ||
        (frame_ / 30) % 2 != 0) {
        return;
    }
    const Rect r = label->rectTransform().rect();
    const Engine::Padding m = label->margins();
    const Rect inner{{r.min.x + m.left, r.min.y + m.bottom},
                     {r.size.x - m.left - m.right, r.size.y - m.top - m.bottom}};
    const float fontSize = label->fontSizeUsed();
    const auto layout = text_->Layout(label->text(), Engine::TextStyle{fontSize, label->richText()},
                                      label->wrapping() ? std::max(0.0f, inner.size.x) : 0.0f);
    const Engine::TextMeasurement& mm = layout->measurement;
    if (mm.lines.empty()) {
        return;
    }
    // The line holding the caret, and the width of that line's text before it.
    const size_t caret = field.caretPosition();
    size_t line = 0;
    while (line + 1 < mm.lines.size() && mm.lines[line + 1].firstCharacter <= caret) {
        ++line;
    }
    const std::string_view text = label->text();
    size_t begin = 0;
    size_t end = 0;
    // Turns character indices into byte offsets by walking the code points, tags included. In
    // "añb" a caret at 2 ends at byte 3, since ñ takes two bytes. A caret past the end stops at
    // the end.
    for (size_t i = 0, at = 0; at <= text.size(); ++i) {
        if (i == mm.lines[line].firstCharacter) {
            begin = at;
        }
        if (i == caret || at == text.size()) {
            end = at;
            break;
        }
        at += folio::text::DecodeAt(text, at).length;
    }
    const float before = text_
                             ->Layout(text.substr(begin, end - begin),
                                      Engine::TextStyle{fontSize, label->richText()}, 0)
                             ->measurement.width;
    // Adds up the block's place in the label, the line's place in the block and the text before
    // the caret. Centred, with 200 units of room, a 100 wide block and a 60 wide line, the line
    // starts at 50 + 20 = 70.
    const float left =
        inner.min.x + (inner.size.x - mm.width) * HorizontalFraction(label->alignment) +
        (mm.width - mm.lines[line].width) * HorizontalFraction(label->alignment) + before;
    const float top = inner.max().y - (inner.size.y - mm.height) * TopFraction(label->alignment) -
                      static_cast<float>(line) * layout->lineHeight;
    const Affine toWorld = label->rectTransform().localToWorld();
    const Vec2 a = toWorld.Apply(Vec2{left, top});
    // The width is 6 percent of the font size but at least 2 units: 3 at size 50, 2 at size 24.
    const Vec2 b =
        toWorld.Apply(Vec2{left + std::max(2.0f, fontSize * 0.06f), top - layout->lineHeight});
    Color color = label->color;
    color.a *= alpha;
    const SDL_FRect dst{std::min(a.x, b.x), outputHeight_ - std::max(a.y, b.y),
                        std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
    FillRect(dst, ToSdl(color));
}

// Clips to the smallest upright rectangle around the viewport, so a rotated viewport also shows
// its bounding box. Each push needs one PopClip.
void SceneRenderer::PushClip(const Engine::RectTransform& viewport) {
    Engine::Vec3 corners[4];
    viewport.GetWorldCorners(corners);
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    SDL_Rect rect{static_cast<int>(std::floor(minX)),
                  static_cast<int>(std::floor(outputHeight_ - maxY)), 0, 0};
    // The near edges round down and the far ones up, so that pixels covered in part stay visible:
    // 10.3 to 20.2 gives x 10 and width 11.
    rect.w = static_cast<int>(std::ceil(maxX)) - rect.x;
    rect.h = static_cast<int>(std::ceil(outputHeight_ - minY)) - rect.y;
    if (!clips_.empty()) {
        SDL_Rect both{};
        if (SDL_IntersectRect(&clips_.back(), &rect, &both) == SDL_FALSE) {
            // Without an overlap the clip is stored empty, and clips nested in it come out empty
            // as well.
            both = SDL_Rect{rect.x, rect.y, 0, 0};
        }
        rect = both;
    }
    clips_.push_back(rect);
    // An empty clip rectangle means "no clipping" to SDL, so clip to a single off-screen pixel.
    SDL_Rect applied = rect.w > 0 && rect.h > 0 ? rect : SDL_Rect{-1, -1, 1, 1};
    SDL_RenderSetClipRect(renderer_, &applied);
}

void SceneRenderer::PopClip() {
    clips_.pop_back();
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
        // The outer clip may be empty itself and then needs the same off-screen pixel as in
        // PushClip.
        SDL_Rect applied =
            clips_.back().w > 0 && clips_.back().h > 0 ? clips_.back() : SDL_Rect{-1, -1, 1, 1};
        SDL_RenderSetClipRect(renderer_, &applied);
    }
}

// Picks the cheapest way that fits: a sliced picture, a plain upright copy or fill, or triangles
// for what is rotated, sheared or filled radially. An image without a usable texture is drawn as a
// plain area in its colour.
void SceneRenderer::DrawImage(const Engine::Image& image, const Affine& toWorld, float alpha) {
    Rect local = image.drawRect();
    if (local.size.x <= 0 || local.size.y <= 0) {
        return;
    }
    Color color = image.color;
    color.a *= alpha;
    if (color.a <= 0) {
        return;
    }
    SDL_Color c = ToSdl(color);
    const auto& sprite = image.activeSprite();
    const Texture* texture = sprite ? Texture::From(*sprite) : nullptr;
    if (texture != nullptr && texture->handle() == nullptr) {
        texture = nullptr;
    }
    ++stats_.images;

    // A sliced picture, or one filled from the left: then the sliced picture in the filled share
    // (a progress bar keeps its rounded ends).
    const bool slicedFill = image.type == Engine::ImageType::Filled &&
                            image.fillMethod == Engine::FillMethod::Horizontal;
    // A sprite without borders has no corners to protect, so it goes on as an ordinary stretched
    // picture.
    if ((image.type == Engine::ImageType::Sliced || slicedFill) && texture != nullptr &&
        Engine::ClampedBorder(*sprite) != Engine::SpriteBorder{}) {
        Rect shown = image.rectTransform().rect();
        if (slicedFill) {
            // Narrows the target and not the picture: 200 wide at 0.25 is sliced into 50, with the
            // borders fitted again.
            shown.size.x *= image.fillAmount();
            if (shown.size.x <= 0) {
                return;
            }
        }
        DrawSliced(image, *texture, toWorld, c, shown);
        return;
    }

    // The texture's part and the rectangle's part that show: all of it, or the filled share.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    const bool filled = image.type == Engine::ImageType::Filled;
    const float fill = image.fillAmount();
    if (filled && fill <= 0) {
        return;
    }
    // A full circle is the whole rectangle, so from a fill of 1 the upright path can be taken.
    const bool radial = filled && image.fillMethod == Engine::FillMethod::Radial360 && fill < 1;
    if (filled && !radial && fill < 1) {
        // The rectangle and the texture part shrink together, so the picture is cut and not
        // squeezed. At 0.25, a height of 100 leaves the lower 25 units, and v0 becomes 0.75 to
        // show the lowest quarter of the rows. Methods other than Horizontal that get here fill
        // upwards.
        if (image.fillMethod == Engine::FillMethod::Horizontal) {
            local.size.x *= fill;
            u1 = fill;
        } else {
            local.size.y *= fill;
            v0 = 1 - fill;  // texture rows run downwards; the fill grows from the bottom
        }
    }

    if (!radial && AxisAligned(toWorld)) {
        const Vec2 p0 = toWorld.Apply(local.min);
        const Vec2 p1 = toWorld.Apply(local.max());
        SDL_FRect dst{std::min(p0.x, p1.x), outputHeight_ - std::max(p0.y, p1.y),
                      std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        if (texture == nullptr) {
            FillRect(dst, c);
            return;
        }
        // With no transparency in picture or colour, blending can be off and the rectangle may
        // stand in for the clear.
        const bool opaque = texture->opaque() && c.a == 255;
        ClearUnlessCovered(opaque ? &dst : nullptr);
        SDL_Texture* t = texture->handle();
        const float tw = static_cast<float>(texture->width());
        const float th = static_cast<float>(texture->height());
        SDL_Rect src{static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround(v0 * th)),
                     0, 0};
        // At least one pixel, because a small fill can round to nothing: 0.01 of 32 pixels gives
        // 0.
        src.w = std::max(1, static_cast<int>(std::lround(u1 * tw)) - src.x);
        src.h = std::max(1, static_cast<int>(std::lround(v1 * th)) - src.y);
        if (software_) {
            const int x0 = static_cast<int>(std::lround(dst.x));
            const int y0 = static_cast<int>(std::lround(dst.y));
            const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0;
            const int h = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
            // A picture shown at its own size needs no copy, as SDL does not scale it.
            if (w > 0 && h > 0 && (w != src.w || h != src.h)) {
                if (ScaledCopy* copy = ScaledFor(sprite->texture, t, src, w, h, texture->opaque())) {
                    // Rewrites c to what the copy still lacks, so the calls below must use c from
                    // here on and not the image's colour.
                    t = Tinted(*copy, c, w, h);
                    // An opaque copy drawn plainly is copied fastest by the renderer itself.
                    if (!opaque && DrawStraight(t, SDL_Rect{x0, y0, w, h}, c)) {
                        return;
                    }
                    // The copy has the target's exact size, so source and target are set to whole
                    // pixels to avoid another scaling.
                    src = SDL_Rect{0, 0, w, h};
                    dst = SDL_FRect{static_cast<float>(x0), static_cast<float>(y0),
                                    static_cast<float>(w), static_cast<float>(h)};
                }
            }
        }
        // Set for each draw, since images share textures and the last one's tint would still be
        // there.
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopyF(renderer_, t, &src, &dst);
        return;
    }

    // Rotated, sheared or radially filled: triangles. The outline is a fan around the centre.
    ClearUnlessCovered(nullptr);
    vertices_.clear();
    // Maps a point of the rectangle to the screen and to its place in the shown part of the
    // texture. v is turned round because texture rows run downwards.
    auto vertex = [&](Vec2 p) {
        const Vec2 w = toWorld.Apply(p);
        const float u = (p.x - local.min.x) / local.size.x;
        const float v = 1 - (p.y - local.min.y) / local.size.y;
        vertices_.push_back(SDL_Vertex{
            {w.x, outputHeight_ - w.y}, c, {Engine::Lerp(u0, u1, u), Engine::Lerp(v0, v1, v)}});
    };
    const Vec2 center = local.center();
    std::vector<Vec2> outline;
    if (radial) {
        // From the bottom, clockwise as seen on screen, through every corner passed.
        const float half = std::numbers::pi_v<float> * 0.5f;
        const float start = -half;
        // A quarter fill runs from -90 to -180 degrees, from the bottom to the middle of the left
        // side.
        const float end = start - fill * 2 * std::numbers::pi_v<float>;
        auto onEdge = [&](float angle) {
            const Vec2 d{std::cos(angle), std::sin(angle)};
            const float hx = local.size.x * 0.5f;
            const float hy = local.size.y * 0.5f;
            // The ray leaves through whichever side it meets first. At angle 0 in a 100 by 50
            // rectangle that is 50 units out, on the right side; 1e9 rules out a side the ray runs
            // along.
            const float t = std::min(std::fabs(d.x) > 1e-6f ? hx / std::fabs(d.x) : 1e9f,
                                     std::fabs(d.y) > 1e-6f ? hy / std::fabs(d.y) : 1e9f);
            return center + Vec2{d.x, d.y} * t;
        };
        std::vector<float> angles{start};
        const float cornerAngles[4] = {
            std::atan2(-local.size.y, local.size.x), std::atan2(local.size.y, local.size.x),
            std::atan2(local.size.y, -local.size.x), std::atan2(-local.size.y, -local.size.x)};
        // A full sweep goes from -90 to -450 degrees while atan2 stays within 180 either way, so
        // corners are also tried one turn lower. In a square that gives -135, -225, -315 and -405.
        // Without these points the outline would cut across the corners.
        for (int turn = 0; turn < 2; ++turn) {
            for (float corner : cornerAngles) {
                const float a = corner - static_cast<float>(turn) * 2 * std::numbers::pi_v<float>;
                if (a < start && a > end) {
                    angles.push_back(a);
                }
            }
        }
        // The start stays in front and the corners follow in the direction of the sweep; the end
        // is added last.
        std::sort(angles.begin() + 1, angles.end(), std::greater<float>());
        angles.push_back(end);
        for (float a : angles) {
            outline.push_back(onEdge(a));
        }
    } else {
        // The first corner is repeated to close the fan, so five points make four triangles.
        outline = {local.min,
                   {local.max().x, local.min.y},
                   local.max(),
                   {local.min.x, local.max().y},
                   local.min};
    }
    std::vector<int> indices;
    vertex(center);
    for (size_t i = 0; i < outline.size(); ++i) {
        vertex(outline[i]);
        if (i > 0) {
            // Vertex 0 is the centre, so outline point i is vertex i + 1, and the triangle joins
            // the centre with points i - 1 and i.
            indices.insert(indices.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
        }
    }
    SDL_Texture* t = texture != nullptr ? texture->handle() : nullptr;
    if (t != nullptr) {
        // The colour is already in the vertices; a tint left on the texture would be multiplied in
        // again.
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

namespace {

// A piece's part of the texture, in texture pixels (rows run downwards).
SDL_Rect PieceSource(const Engine::Rect& source, const Engine::Sprite& sprite, const Texture& t) {
    // Texture pixels per sprite unit: a sprite 64 units wide on a 128 pixel texture gives 2, so a
    // piece starting at 8 starts at pixel 16.
    const float kx = static_cast<float>(t.width()) / sprite.size.x;
    const float ky = static_cast<float>(t.height()) / sprite.size.y;
    SDL_Rect r{static_cast<int>(std::lround(source.min.x * kx)),
               static_cast<int>(std::lround((sprite.size.y - source.max().y) * ky)), 0, 0};
    // Both edges are rounded before subtracting, so neighbouring pieces share them, and a thin
    // piece still reads one pixel.
    r.w = std::max(1, static_cast<int>(std::lround(source.max().x * kx)) - r.x);
    r.h = std::max(1, static_cast<int>(std::lround((sprite.size.y - source.min.y) * ky)) - r.y);
    return r;
}

}  // namespace

// Draws the pieces into dst on the current target, which may be the window or a cached copy. The
// caller sets the texture's blending and tint, and local must have a size, as it is divided by.
void SceneRenderer::CopyPieces(const Engine::Image& image, const Texture& texture,
                               const Rect& local, const SDL_FRect& dst) {
    const Engine::Sprite& sprite = *image.activeSprite();
    const Engine::SlicePieces sliced = Engine::SliceSprite(sprite, local, image.fillCenter);
    const float kx = dst.w / local.size.x;
    const float ky = dst.h / local.size.y;
    for (size_t i = 0; i < sliced.count; ++i) {
        const Engine::SlicePiece& p = sliced.pieces[i];
        const SDL_Rect src = PieceSource(p.source, sprite, texture);
        // Whole-pixel edges, so that neighbouring pieces neither overlap nor leave a gap.
        const float x0 = std::round(dst.x + (p.target.min.x - local.min.x) * kx);
        const float x1 = std::round(dst.x + (p.target.max().x - local.min.x) * kx);
        const float y0 = std::round(dst.y + (local.max().y - p.target.max().y) * ky);
        const float y1 = std::round(dst.y + (local.max().y - p.target.min.y) * ky);
        // A piece squeezed to nothing by the rounding is left out.
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        const SDL_FRect at{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderCopyF(renderer_, texture.handle(), &src, &at);
    }
}

// The counterpart of ScaledFor for sliced pictures, with the same two-frame rule and null result.
// local gives the proportions in which the pieces are cut; width and height are the copy's pixels.
SceneRenderer::ScaledCopy* SceneRenderer::SlicedFor(const Engine::Image& image, const Texture& texture,
                                                    const Rect& local, int width, int height, int leftPixels,
                                                    int bottomPixels) {
    const auto& source = image.activeSprite()->texture;
    // The marker -1 keeps sliced copies apart from scaled ones of the same picture.
    const ScaledKey key{source.get(), SDL_Rect{-1, image.fillCenter ? 1 : 0, leftPixels, bottomPixels},
                        width, height};
    auto it = scaled_.find(key);
    if (it != scaled_.end() && it->second.source.lock() == source) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    asked_.push_back(key);
    if (std::find(askedBefore_.begin(), askedBefore_.end(), key) == askedBefore_.end()) {
        return nullptr;
    }
    if (it != scaled_.end()) {
        Release(it->second);
        scaled_.erase(it);
    }
    SDL_Texture* copy = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
    if (copy == nullptr) {
        return nullptr;
    }
    ++stats_.slicedBuilt;
    SDL_RenderFlush(renderer_);
    SDL_SetRenderTarget(renderer_, copy);
    // A new target texture has undefined contents, and an open centre is not covered by any piece,
    // so it is cleared to transparent first.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    SDL_Texture* t = texture.handle();
    // The pieces do not overlap, so copying them unblended keeps the picture's own alpha.
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Placed at the copy's own origin; its place on screen comes in when it is drawn.
    CopyPieces(image, texture, local,
               SDL_FRect{0, 0, static_cast<float>(width), static_cast<float>(height)});
    copy = Readable(copy);
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
    return &scaled_.emplace(key, ScaledCopy{source, copy, frame_}).first->second;
}

// local is the part to cover, which for a progress bar is narrower than the image's rectangle. The
// software renderer tries a cached copy first, upright pieces are copied one by one, and the rest
// becomes triangles.
void SceneRenderer::DrawSliced(const Engine::Image& image, const Texture& texture,
                               const Affine& toWorld, SDL_Color c, const Rect& local) {
    if (local.size.x <= 0 || local.size.y <= 0) {
        return;
    }
    // Borders often have transparent corners, so a sliced picture is not counted as covering the
    // output.
    ClearUnlessCovered(nullptr);
    const Engine::Sprite& sprite = *image.activeSprite();
    if (AxisAligned(toWorld)) {
        const Vec2 p0 = toWorld.Apply(local.min);
        const Vec2 p1 = toWorld.Apply(local.max());
        const SDL_FRect dst{std::min(p0.x, p1.x), outputHeight_ - std::max(p0.y, p1.y),
                            std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        if (software_) {
            const int x0 = static_cast<int>(std::lround(dst.x));
            const int y0 = static_cast<int>(std::lround(dst.y));
            const int w = static_cast<int>(std::lround(dst.x + dst.w)) - x0;
            const int h = static_cast<int>(std::lround(dst.y + dst.h)) - y0;
            // The corners' drawn size tells apart two copies of one picture at one size.
            const Engine::SlicePieces pieces = Engine::SliceSprite(sprite, local, image.fillCenter);
            // Used just to tell copies apart, so one scale does for both directions.
            const float scale = dst.w / local.size.x;
            const int left = pieces.count > 0
                                 ? static_cast<int>(std::lround(pieces.pieces[0].target.size.x * scale))
                                 : 0;
            const int bottom =
                pieces.count > 0
                    ? static_cast<int>(std::lround(pieces.pieces[0].target.size.y * scale))
                    : 0;
            if (w > 0 && h > 0) {
                if (ScaledCopy* copy = SlicedFor(image, texture, local, w, h, left, bottom)) {
                    SDL_Color tint = c;
                    SDL_Texture* shown = Tinted(*copy, tint, w, h);
                    const SDL_Rect at{x0, y0, w, h};
                    // SDL takes over when the window's pixels cannot be written directly, with
                    // whatever tint and alpha the copy still lacks.
                    if (DrawStraight(shown, at, tint)) {
                        return;
                    }
                    SDL_SetTextureColorMod(shown, tint.r, tint.g, tint.b);
                    SDL_SetTextureAlphaMod(shown, tint.a);
                    SDL_RenderCopy(renderer_, shown, nullptr, &at);
                    return;
                }
            }
        }
        // Reached without a cached copy, which includes a bar whose fill changes from frame to
        // frame.
        SDL_Texture* t = texture.handle();
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        CopyPieces(image, texture, local, dst);
        return;
    }
    // Rotated or sheared: two triangles per piece.
    const Engine::SlicePieces sliced = Engine::SliceSprite(sprite, local, image.fillCenter);
    vertices_.clear();
    std::vector<int> indices;
    const float tw = static_cast<float>(texture.width());
    const float th = static_cast<float>(texture.height());
    for (size_t i = 0; i < sliced.count; ++i) {
        const Engine::SlicePiece& p = sliced.pieces[i];
        const SDL_Rect src = PieceSource(p.source, sprite, texture);
        const int first = static_cast<int>(vertices_.size());
        const Vec2 corners[4] = {p.target.min,
                                 {p.target.max().x, p.target.min.y},
                                 p.target.max(),
                                 {p.target.min.x, p.target.max().y}};
        // The corners start at the lower left, which is the bottom row of the source, so the first
        // two take src.y + src.h.
        const SDL_FPoint uv[4] = {{src.x / tw, (src.y + src.h) / th},
                                  {(src.x + src.w) / tw, (src.y + src.h) / th},
                                  {(src.x + src.w) / tw, src.y / th},
                                  {src.x / tw, src.y / th}};
        for (int k = 0; k < 4; ++k) {
            const Vec2 w = toWorld.Apply(corners[k]);
            vertices_.push_back(SDL_Vertex{{w.x, outputHeight_ - w.y}, c, uv[k]});
        }
        // Splits the quad along its diagonal from corner 0 to corner 2; first moves the indices
        // past the pieces before it.
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    SDL_Texture* t = texture.handle();
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices.data(), static_cast<int>(indices.size()));
}

// Draws a label from a cached texture of its text. Text, font size, wrapping, colour or alignment
// changes redraw it at once, scale changes at intervals, and alpha is applied on drawing.
void SceneRenderer::DrawLabel(const Engine::Label& label, const Affine& toWorld, float alpha) {
    if (label.text().empty()) {
        return;
    }
    Color color = label.color;
    color.a *= alpha;
    if (color.a <= 0) {
        return;
    }
    ++stats_.labels;
    const Rect r = label.rectTransform().rect();
    const Engine::Padding m = label.margins();
    const Rect inner{{r.min.x + m.left, r.min.y + m.bottom},
                     {r.size.x - m.left - m.right, r.size.y - m.top - m.bottom}};
    const float fontSize = label.fontSizeUsed();
    const float maxWidth = label.wrapping() ? std::max(0.0f, inner.size.x) : 0.0f;
    // Pixels per layout unit where the label is drawn.
    const float scale = std::sqrt(std::fabs(toWorld.a * toWorld.d - toWorld.b * toWorld.c));
    // The square root of the area factor: unchanged by rotation, 2 for doubling both ways, and
    // also 2 for 4 by 1. A label flattened to nothing is skipped, which also keeps zero out of the
    // division below.
    if (scale <= 0) {
        return;
    }
    const uint32_t rgb = PackRgb(color);

    LabelEntry& e = labels_[&label];
    // Entries are found by the label's address, so the liveness token is checked to keep a new
    // label from taking over a dead one's text.
    const bool same = !e.alive.expired() && e.text == label.text() && e.fontSize == fontSize &&
                      e.maxWidth == maxWidth && e.rich == label.richText() && e.rgb == rgb &&
                      e.alignFraction == HorizontalFraction(label.alignment);
    if (!same) {
        e.alive = label.LivenessToken();
        e.text = label.text();
        e.fontSize = fontSize;
        e.maxWidth = maxWidth;
        e.rich = label.richText();
        e.rgb = rgb;
        e.alignFraction = HorizontalFraction(label.alignment);
        e.layout = text_->Layout(e.text, Engine::TextStyle{fontSize, e.rich}, maxWidth);
        BuildLabelTexture(e, scale);
    } else if (std::fabs(e.scale - scale) > 1e-3f * scale &&
               frame_ - e.builtAt >= RESCALE_INTERVAL) {
        // Redone when the scale is off by more than a thousandth and the texture is at least 8
        // frames old. Until then it is stretched.
        BuildLabelTexture(e, scale);
    }
    // Noted before the texture is checked, so that a label without one also keeps its entry.
    e.lastUsed = frame_;
    if (e.texture == nullptr) {
        return;
    }
    const Engine::TextMeasurement& mm = e.layout->measurement;
    const float left =
        inner.min.x + (inner.size.x - mm.width) * HorizontalFraction(label.alignment);
    const float top = inner.max().y - (inner.size.y - mm.height) * TopFraction(label.alignment);
    const Vec2 anchor = toWorld.Apply(Vec2{left, top});
    // Built at scale 1 and drawn at 1.25, the texture is enlarged by 1.25.
    const float stretch = scale / e.scale;
    // The texture has a pixel of room around the text.
    SDL_FRect dst{anchor.x - stretch, outputHeight_ - anchor.y - stretch,
                  static_cast<float>(e.width) * stretch, static_cast<float>(e.height) * stretch};
    ClearUnlessCovered(nullptr);
    SDL_SetTextureAlphaMod(e.texture, ToByte(color.a));
    if (AxisAligned(toWorld)) {
        // Whole pixels keep an unstretched text texture sharp.
        if (stretch == 1.0f) {
            dst.x = std::round(dst.x);
            dst.y = std::round(dst.y);
        }
        SDL_RenderCopyF(renderer_, e.texture, nullptr, &dst);
    } else {
        // SDL turns clockwise in degrees, while the world's angle runs the other way because y
        // points up; hence the minus sign. The pivot is the target's upper left corner, so the
        // text turns about where it starts.
        const double angle = -std::atan2(toWorld.b, toWorld.a) * 180.0 / std::numbers::pi;
        const SDL_FPoint pivot{0, 0};
        SDL_RenderCopyExF(renderer_, e.texture, nullptr, &dst, angle, &pivot, SDL_FLIP_NONE);
    }
}

// Renders the laid-out text into a fresh texture at the given scale. It may end without one, and
// DrawLabel then draws nothing.
void SceneRenderer::BuildLabelTexture(LabelEntry& e, float scale) {
    if (e.texture != nullptr) {
        SDL_DestroyTexture(e.texture);
        e.texture = nullptr;
    }
    // Written before the early returns, so a label that gives no texture is not tried again in
    // each frame.
    e.scale = scale;
    e.builtAt = frame_;
    ++stats_.labelTexturesBuilt;
    const TextLayoutResult& L = *e.layout;
    // A pixel of room on each side for glyphs that reach past their advance (italics).
    const int width = static_cast<int>(std::ceil(L.measurement.width * scale)) + 2;
    const int height = static_cast<int>(std::ceil(L.measurement.height * scale)) + 2;
    if (L.measurement.width <= 0 || width <= 2 || height <= 2) {
        e.width = e.height = 0;
        return;
    }
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        Log::Error(std::string("label surface: ") + SDL_GetError());
        return;
    }
    SDL_FillRect(surface.get(), nullptr, 0);
    const float pixelSize = L.fontSize * scale;
    // The text's colour where no colour tag applies, at full alpha, since the label's alpha is
    // applied on drawing.
    const Color base{static_cast<float>((e.rgb >> 16) & 0xff) / 255.0f,
                     static_cast<float>((e.rgb >> 8) & 0xff) / 255.0f,
                     static_cast<float>(e.rgb & 0xff) / 255.0f, 1};
    const SymbolSheet* symbols = text_->symbols();
    std::string piece;
    for (size_t li = 0; li < L.placed.size(); ++li) {
        const float lineTop = static_cast<float>(li) * L.lineHeight * scale + 1;
        // Places the line within the block by its alignment. A 60 wide line in a 100 wide block,
        // centred at scale 2, starts at 40, plus 1 for the margin.
        const float lineLeft =
            (L.measurement.width - L.measurement.lines[li].width) * e.alignFraction * scale + 1;
        for (const PlacedPiece& pp : L.placed[li]) {
            const Piece& p = L.parsed.pieces[pp.piece];
            const int x = static_cast<int>(std::lround(lineLeft + pp.x * scale));
            if (p.kind == PieceKind::Text) {
                const RichStyle& style = L.parsed.styles[p.style];
                // The font is taken at the final pixel size, so glyphs are drawn sharp and not
                // scaled.
                TTF_Font* font = text_->Font(pixelSize, style);
                if (font == nullptr) {
                    continue;
                }
                // Wrapping can split a piece, so the placed part is copied out, which also gives
                // the terminating null that TTF expects.
                piece.assign(L.text, pp.byteOffset, pp.byteLength);
                SurfacePtr glyphs(
                    TTF_RenderUTF8_Blended(font, piece.c_str(), ToSdl(style.color.value_or(base))));
                if (!glyphs) {
                    continue;
                }
                // Copied as they are, glyph edges keep their colour and alpha. Blending them onto
                // the empty surface would darken the edges, and they are blended again on screen.
                SDL_SetSurfaceBlendMode(glyphs.get(), SDL_BLENDMODE_NONE);
                // Centres the font's line in the layout's line: 40 pixels of room and a font line
                // of 30 leave 5 above.
                const int y = static_cast<int>(std::lround(
                    lineTop +
                    (L.lineHeight * scale - static_cast<float>(TTF_FontLineSkip(font))) * 0.5f));
                SDL_Rect dst{x, y, glyphs->w, glyphs->h};
                SDL_BlitSurface(glyphs.get(), nullptr, surface.get(), &dst);
            } else if (p.kind == PieceKind::Sprite && symbols != nullptr &&
                       symbols->Cell(p.sprite) != nullptr) {
                // An icon is as tall as the font size and as wide as the layout reserved for it,
                // and centred in the line like text.
                const float iconHeight = L.fontSize * scale;
                SDL_Rect dst{x,
                             static_cast<int>(
                                 std::lround(lineTop + (L.lineHeight * scale - iconHeight) * 0.5f)),
                             static_cast<int>(std::lround(pp.width * scale)),
                             static_cast<int>(std::lround(iconHeight))};
                SDL_SetSurfaceBlendMode(symbols->surface(), SDL_BLENDMODE_NONE);
                SDL_Rect src = *symbols->Cell(p.sprite);
                SDL_BlitScaled(symbols->surface(), &src, surface.get(), &dst);
            }
        }
    }
    e.texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (e.texture == nullptr) {
        Log::Error(std::string("label texture: ") + SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    e.width = width;
    e.height = height;
}

// Runs at the end of Draw, when no method still holds a pointer to a cached entry. Textures are
// destroyed before their entries go, as the entries do not free them.
void SceneRenderer::Sweep() {
    for (auto it = scaled_.begin(); it != scaled_.end();) {
        if (it->second.source.expired() || frame_ - it->second.lastUsed > LABEL_IDLE_FRAMES) {
            Release(it->second);
            it = scaled_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = solids_.begin(); it != solids_.end();) {
        if (frame_ - it->second.lastUsed > LABEL_IDLE_FRAMES) {
            SDL_DestroyTexture(it->second.texture);
            it = solids_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = labels_.begin(); it != labels_.end();) {
        // A label that is gone is dropped at once, an idle one after the frame limit. If it shows
        // again, its text is simply laid out anew.
        if (it->second.alive.expired() || frame_ - it->second.lastUsed > LABEL_IDLE_FRAMES) {
            if (it->second.texture != nullptr) {
                SDL_DestroyTexture(it->second.texture);
            }
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace folio::Platform
