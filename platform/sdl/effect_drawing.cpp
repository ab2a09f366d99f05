// The scene renderer's effects: particle systems and lightning, each drawn as one batch of
// triangles, or on the software renderer as one batch of bands straight into the window's
// pixels. Everything is worked out in the effect's own space and mapped to the screen, so
// effects scale and move with their objects.

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/lightning.h"
#include "engine/particle_system.h"
#include "engine/rect_transform.h"
#include "platform/sdl/scene_renderer.h"

namespace folio::Platform {

namespace {

using Engine::Affine;
using Engine::Color;
using Engine::Vec2;

// Pixels across the soft spot texture of puffs.
constexpr int PUFF_TEXTURE_SIZE = 64;
// The software renderer fills triangles slowly, and soft puffs (fog, steam) cover much of the
// screen several times over: there they are drawn at this fraction of the resolution into a
// scratch target and stretched over their place. They are blurred spots, so nothing is lost.
constexpr float PUFF_REDUCTION = 8;
// Reduced puffs are drawn anew once one of them has moved this many pixels, or its alpha this
// many steps, since they were last drawn; until then the image made then is shown again. The
// reduced drawing places corners to half a reduced pixel anyway (four pixels here), and fog
// drifts a fraction of a pixel a frame: it is drawn anew every few frames.
constexpr float REDRAW_DISTANCE = PUFF_REDUCTION / 4;
constexpr int REDRAW_ALPHA = 2;
// At most this many pieces to a streak.
constexpr int MAX_STREAK_PIECES = 6;

SDL_Color Rgba(Color c, float alpha) {
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(Engine::Clamp01(v) * 255.0f)); };
    return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

Vec2 Normalised(Vec2 v, Vec2 fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1e-6f ? v / length : fallback;
}

SDL_BlendMode BlendOf(Engine::EffectBlend blend) {
    return blend == Engine::EffectBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// Screen pixels per unit of a map that turns and scales alike in every direction (widths then
// stay widths on the screen); 0 for one that stretches or shears.
float EvenScale(const Affine& m) {
    const float x = m.a * m.a + m.b * m.b;
    const float y = m.c * m.c + m.d * m.d;
    const float most = std::max(x, y);
    if (!(most > 0) || std::fabs(x - y) > 1e-3f * most || std::fabs(m.a * m.c + m.b * m.d) > 1e-3f * most) {
        return 0;
    }
    return std::sqrt(x);
}

// One piece of a bolt in units: a segment from `from` to `to` (the core reaches a little past
// both ends, so the bends show no gaps), half as wide as it is at each end.
struct BoltPiece {
    Vec2 from;
    Vec2 to;
    Vec2 along;  // the segment's direction
    float halfFrom;
    float halfTo;
};

// Calls `piece` for every segment of every branch of the glow (`core` false) or the core.
template <class Piece>
void ForEachBoltPiece(const Engine::Lightning& lightning, bool core, Piece piece) {
    const Engine::LightningSettings& settings = lightning.settings();
    for (size_t b = 0; b < lightning.branchCount(); ++b) {
        const auto& branch = lightning.branch(b);
        const float width = (core ? settings.boltWidth : settings.glowWidth) * branch.width;
        for (size_t i = 1; i < branch.count; ++i) {
            const Vec2 p0 = lightning.point(branch.first + i - 1);
            const Vec2 p1 = lightning.point(branch.first + i);
            // The bolt thins towards its end.
            const float taper0 = 1 - 0.6f * static_cast<float>(i - 1) / static_cast<float>(branch.count);
            const float taper1 = 1 - 0.6f * static_cast<float>(i) / static_cast<float>(branch.count);
            const Vec2 d = Normalised(p1 - p0, Vec2{0, -1});
            const Vec2 reach = core ? d * (width * 0.5f) : Vec2{0, 0};
            piece(BoltPiece{p0 - reach, p1 + reach, d, width * 0.5f * taper0, width * 0.5f * taper1});
        }
    }
}

}  // namespace

SDL_Texture* SceneRenderer::PuffTexture() {
    if (puff_ != nullptr) {
        return puff_;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, PUFF_TEXTURE_SIZE, PUFF_TEXTURE_SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) {
        return nullptr;
    }
    // White with an alpha that falls smoothly from the centre to nothing at the rim.
    const float half = PUFF_TEXTURE_SIZE * 0.5f;
    for (int y = 0; y < PUFF_TEXTURE_SIZE; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < PUFF_TEXTURE_SIZE; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r2 = std::min(1.0f, dx * dx + dy * dy);
            const float a = (1 - r2) * (1 - r2);
            row[x] = (static_cast<uint32_t>(std::lround(a * 255.0f)) << 24) | 0xFFFFFFu;
        }
    }
    puff_ = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (puff_ != nullptr) {
        SDL_SetTextureScaleMode(puff_, SDL_ScaleModeLinear);
    }
    return puff_;
}

void SceneRenderer::AddQuad(const SDL_Vertex (&corners)[4]) {
    const int first = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), std::begin(corners), std::end(corners));
    for (int i : {0, 1, 2, 0, 2, 3}) {
        indices_.push_back(first + i);
    }
}

void SceneRenderer::FlushBatch(SDL_Texture* texture, SDL_BlendMode blend) {
    if (indices_.empty()) {
        return;
    }
    ClearUnlessCovered(nullptr);
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
}

void SceneRenderer::DrawParticles(const Engine::ParticleSystem& system, const Affine& toWorld, float alpha) {
    const auto& particles = system.particles();
    if (particles.empty()) {
        return;
    }
    const Engine::ParticleSettings& settings = system.settings();
    const bool puffs = settings.shape == Engine::ParticleShape::Puff;
    // On the software renderer blended streaks go as bands straight into the window's pixels.
    const float scale = EvenScale(toWorld);
    Raster::Target target;
    const bool straight =
        !puffs && settings.blend != Engine::EffectBlend::Additive && scale > 0 && WindowPixels(target);
    SDL_Texture* texture = puffs ? PuffTexture() : nullptr;
    if (puffs && texture == nullptr) {
        return;
    }
    vertices_.clear();
    indices_.clear();
    const Vec2 origin = system.rectTransform().rect().min;
    auto screen = [&](Vec2 local) {
        const Vec2 w = toWorld.Apply(origin + local);
        return SDL_FPoint{w.x, outputHeight_ - w.y};
    };
    int drawn = 0;
    for (const auto& p : particles) {
        const SDL_Color c = Rgba(system.ColorOf(p), alpha);
        if (c.a == 0) {
            continue;
        }
        if (puffs) {
            const float r = p.size * 0.5f;
            const Vec2 at = p.position;
            AddQuad({{screen({at.x - r, at.y - r}), c, {0, 1}},
                     {screen({at.x + r, at.y - r}), c, {1, 1}},
                     {screen({at.x + r, at.y + r}), c, {1, 0}},
                     {screen({at.x - r, at.y + r}), c, {0, 0}}});
        } else {
            // Bright at the head, clear at the tail, as long as the motion of a short moment.
            const Vec2 d = Normalised(p.velocity, Vec2{0, -1});
            const float speed = std::sqrt(p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y);
            const float length = std::max(p.size, speed * settings.streakSeconds);
            const Vec2 head = p.position;
            const Vec2 tail = head - d * length;
            if (straight) {
                const float half = p.size * 0.5f * scale;
                bands_.Add(Raster::Band{screen(head), screen(tail), half, half}, c, Raster::Shade::Fading);
                ++drawn;
                continue;
            }
            const Vec2 n = Vec2{-d.y, d.x} * (p.size * 0.5f);
            // A slanted streak is cut into pieces along its length: the software renderer
            // walks every triangle's bounding box, and a thin slanted quad's box is mostly
            // empty, while short pieces keep their boxes close to the streak.
            const SDL_FPoint h = screen(head);
            const SDL_FPoint t = screen(tail);
            const SDL_FPoint side = screen(head + n);
            const float across = std::max(1.0f, 2 * std::hypot(side.x - h.x, side.y - h.y));
            const float slant = std::min(std::fabs(h.x - t.x), std::fabs(h.y - t.y));
            const int pieces = std::clamp(static_cast<int>(std::ceil(slant / (2 * across))), 1, MAX_STREAK_PIECES);
            const int first = static_cast<int>(vertices_.size());
            for (int i = 0; i <= pieces; ++i) {
                const float k = static_cast<float>(i) / static_cast<float>(pieces);
                const Vec2 at = head - d * (length * k);
                const SDL_Color shade{c.r, c.g, c.b, static_cast<uint8_t>(std::lround(c.a * (1 - k)))};
                vertices_.push_back({screen(at + n), shade, {0, 0}});
                vertices_.push_back({screen(at - n), shade, {0, 0}});
                if (i > 0) {
                    const int a = first + 2 * (i - 1);
                    for (int v : {a, a + 1, a + 3, a, a + 3, a + 2}) {
                        indices_.push_back(v);
                    }
                }
            }
        }
        ++drawn;
    }
    stats_.particles += drawn;
    if (straight) {
        bands_.Fill(target);
        return;
    }
    if (puffs && software_) {
        DrawReduced(texture, BlendOf(settings.blend), settings.startColor);
        return;
    }
    FlushBatch(texture, BlendOf(settings.blend));
}

void SceneRenderer::DrawReduced(SDL_Texture* texture, SDL_BlendMode blend, Color base) {
    if (vertices_.empty()) {
        return;
    }
    float minX = outputWidth_, minY = outputHeight_, maxX = 0, maxY = 0;
    for (const SDL_Vertex& v : vertices_) {
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxX = std::max(maxX, v.position.x);
        maxY = std::max(maxY, v.position.y);
    }
    minX = std::max(0.0f, std::floor(minX));
    minY = std::max(0.0f, std::floor(minY));
    maxX = std::min(outputWidth_, std::ceil(maxX));
    maxY = std::min(outputHeight_, std::ceil(maxY));
    if (maxX <= minX || maxY <= minY) {
        return;
    }
    if (reduced_.texture == stretched_ && stretched_ != nullptr && reduced_.Shows(vertices_, blend, base)) {
        ClearUnlessCovered(nullptr);
        SDL_SetTextureBlendMode(stretched_, blend);
        SDL_SetTextureColorMod(stretched_, 255, 255, 255);
        SDL_SetTextureAlphaMod(stretched_, 255);
        const SDL_Rect full{0, 0, reduced_.at.w, reduced_.at.h};
        SDL_RenderCopy(renderer_, stretched_, &full, &reduced_.at);
        return;
    }
    reduced_.texture = nullptr;
    reduced_.vertices.assign(vertices_.begin(), vertices_.end());
    const int w = static_cast<int>(std::ceil((maxX - minX) / PUFF_REDUCTION));
    const int h = static_cast<int>(std::ceil((maxY - minY) / PUFF_REDUCTION));
    if (scratch_ == nullptr || scratchWidth_ < w || scratchHeight_ < h) {
        if (scratch_ != nullptr) {
            SDL_DestroyTexture(scratch_);
        }
        scratchWidth_ = std::max(w, scratchWidth_);
        scratchHeight_ = std::max(h, scratchHeight_);
        scratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, scratchWidth_,
                                     scratchHeight_);
        if (scratch_ == nullptr) {
            return;
        }
        SDL_SetTextureScaleMode(scratch_, SDL_ScaleModeLinear);
    }
    for (SDL_Vertex& v : vertices_) {
        v.position.x = (v.position.x - minX) / PUFF_REDUCTION;
        v.position.y = (v.position.y - minY) / PUFF_REDUCTION;
    }
    ClearUnlessCovered(nullptr);
    SDL_RenderFlush(renderer_);
    SDL_SetRenderTarget(renderer_, scratch_);
    // Cleared to the puffs' own colour with no alpha: blending them onto it then adds only
    // coverage, so the stretched copy shows their colour, not one darkened by the empty target.
    const SDL_Color clear = Rgba(base, 0);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, 0);
    const SDL_Rect area{0, 0, w, h};
    SDL_RenderFillRect(renderer_, &area);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    // Stretched into a full-size copy without blending (one pass, straight into it), which is
    // then blended unscaled: the renderer's own scaled blend would make and fill a temporary
    // surface of the whole size every frame.
    const int fullW = static_cast<int>(maxX - minX);
    const int fullH = static_cast<int>(maxY - minY);
    if (stretched_ == nullptr || stretchedWidth_ < fullW || stretchedHeight_ < fullH) {
        if (stretched_ != nullptr) {
            SDL_DestroyTexture(stretched_);
        }
        stretchedWidth_ = std::max(fullW, stretchedWidth_);
        stretchedHeight_ = std::max(fullH, stretchedHeight_);
        stretched_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, stretchedWidth_,
                                       stretchedHeight_);
    }
    const SDL_Rect full{0, 0, fullW, fullH};
    if (stretched_ != nullptr) {
        SDL_SetRenderTarget(renderer_, stretched_);
        SDL_SetTextureBlendMode(scratch_, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(scratch_, 255, 255, 255);
        SDL_SetTextureAlphaMod(scratch_, 255);
        SDL_RenderCopy(renderer_, scratch_, &area, &full);
        SDL_RenderFlush(renderer_);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_Texture* shown = stretched_ != nullptr ? stretched_ : scratch_;
    SDL_SetTextureBlendMode(shown, blend);
    SDL_SetTextureColorMod(shown, 255, 255, 255);
    SDL_SetTextureAlphaMod(shown, 255);
    const SDL_Rect at{static_cast<int>(minX), static_cast<int>(minY), fullW, fullH};
    SDL_RenderCopy(renderer_, shown, stretched_ != nullptr ? &full : &area, &at);
    if (stretched_ != nullptr) {
        reduced_.texture = stretched_;
        reduced_.at = at;
        reduced_.blend = blend;
        reduced_.base = base;
    }
}

bool SceneRenderer::ReducedPuffs::Shows(const std::vector<SDL_Vertex>& now, SDL_BlendMode nowBlend,
                                        Color nowBase) const {
    if (now.size() != vertices.size() || nowBlend != blend || nowBase.r != base.r || nowBase.g != base.g ||
        nowBase.b != base.b) {
        return false;
    }
    for (size_t i = 0; i < now.size(); ++i) {
        const SDL_Vertex& a = now[i];
        const SDL_Vertex& b = vertices[i];
        if (std::fabs(a.position.x - b.position.x) >= REDRAW_DISTANCE ||
            std::fabs(a.position.y - b.position.y) >= REDRAW_DISTANCE || a.color.r != b.color.r ||
            a.color.g != b.color.g || a.color.b != b.color.b || std::abs(a.color.a - b.color.a) > REDRAW_ALPHA ||
            a.tex_coord.x != b.tex_coord.x || a.tex_coord.y != b.tex_coord.y) {
            return false;
        }
    }
    return true;
}

void SceneRenderer::DrawLightning(const Engine::Lightning& lightning, const Affine& toWorld, float alpha) {
    const float flash = lightning.flash();
    const float bolt = lightning.boltStrength();
    if (flash <= 0 && bolt <= 0) {
        return;
    }
    // On the software renderer the bolt goes as bands straight into the window's pixels.
    const float scale = EvenScale(toWorld);
    Raster::Target target;
    const bool straight = scale > 0 && WindowPixels(target);
    const Engine::LightningSettings& settings = lightning.settings();
    vertices_.clear();
    indices_.clear();
    const Engine::Rect rect = lightning.rectTransform().rect();
    auto screen = [&](Vec2 local) {
        const Vec2 w = toWorld.Apply(rect.min + local);
        return SDL_FPoint{w.x, outputHeight_ - w.y};
    };
    // The flash lights the whole rectangle: a plain fill, which the renderer blends faster
    // than triangles.
    const SDL_Color sky = Rgba(settings.flashColor, alpha * flash);
    if (sky.a > 0) {
        const SDL_FPoint a = screen({0, 0});
        const SDL_FPoint b = screen(rect.size);
        FillRect(SDL_FRect{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)}, sky);
    }
    const SDL_Color glow = Rgba(settings.glowColor, alpha * bolt);
    const SDL_Color core = Rgba(settings.boltColor, alpha * bolt);
    // The glow first (soft on both sides of the line), then the core over it. As triangles
    // both take their alpha from the puffs' soft spot, so the bolt is one batch on one texture.
    for (const bool isCore : {false, true}) {
        const SDL_Color c = isCore ? core : glow;
        if (c.a == 0) {
            continue;
        }
        // The glow across the soft spot's middle row: clear at both edges, full on the line; the
        // core at the spot's centre, which is fully opaque.
        const float edge = isCore ? 0.5f : 0;
        const float middle = isCore ? 0.5f : 1;
        ForEachBoltPiece(lightning, isCore, [&](const BoltPiece& piece) {
            if (straight) {
                bands_.Add(
                    Raster::Band{screen(piece.from), screen(piece.to), piece.halfFrom * scale, piece.halfTo * scale},
                    c, isCore ? Raster::Shade::Solid : Raster::Shade::Soft);
                return;
            }
            const Vec2 n{-piece.along.y, piece.along.x};
            const Vec2 n0 = n * piece.halfFrom;
            const Vec2 n1 = n * piece.halfTo;
            AddQuad({{screen(piece.from + n0), c, {edge, 0.5f}},
                     {screen(piece.from - n0), c, {middle, 0.5f}},
                     {screen(piece.to - n1), c, {middle, 0.5f}},
                     {screen(piece.to + n1), c, {edge, 0.5f}}});
        });
    }
    if (straight) {
        bands_.Fill(target);
    } else {
        FlushBatch(PuffTexture(), SDL_BLENDMODE_BLEND);
    }
}

}  // namespace folio::Platform
