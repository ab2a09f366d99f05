// The scene renderer's effects: particle systems and lightning, each drawn as one batch of
// triangles. Everything is worked out in the effect's own space and mapped to the screen, so
// effects scale and move with their objects.

#include <SDL.h>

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
            const Vec2 n = Vec2{-d.y, d.x} * (p.size * 0.5f);
            const Vec2 head = p.position;
            const Vec2 tail = head - d * length;
            const SDL_Color clear{c.r, c.g, c.b, 0};
            AddQuad({{screen(head + n), c, {0, 0}},
                     {screen(head - n), c, {0, 0}},
                     {screen(tail - n), clear, {0, 0}},
                     {screen(tail + n), clear, {0, 0}}});
        }
    }
    stats_.particles += static_cast<int>(vertices_.size() / 4);
    FlushBatch(texture, BlendOf(settings.blend));
}

void SceneRenderer::DrawLightning(const Engine::Lightning& lightning, const Affine& toWorld, float alpha) {
    const float flash = lightning.flash();
    const float bolt = lightning.boltStrength();
    if (flash <= 0 && bolt <= 0) {
        return;
    }
    const Engine::LightningSettings& settings = lightning.settings();
    vertices_.clear();
    indices_.clear();
    const Engine::Rect rect = lightning.rectTransform().rect();
    auto screen = [&](Vec2 local) {
        const Vec2 w = toWorld.Apply(rect.min + local);
        return SDL_FPoint{w.x, outputHeight_ - w.y};
    };
    const SDL_Color sky = Rgba(settings.flashColor, alpha * flash);
    if (sky.a > 0) {
        const Vec2 s = rect.size;
        AddQuad({{screen({0, 0}), sky, {0, 0}},
                 {screen({s.x, 0}), sky, {0, 0}},
                 {screen({s.x, s.y}), sky, {0, 0}},
                 {screen({0, s.y}), sky, {0, 0}}});
    }
    const SDL_Color glow = Rgba(settings.glowColor, alpha * bolt);
    const SDL_Color glowEdge{glow.r, glow.g, glow.b, 0};
    const SDL_Color core = Rgba(settings.boltColor, alpha * bolt);
    // The glow first (soft on both sides of the line), then the core over it.
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t b = 0; b < lightning.branchCount(); ++b) {
            const auto& branch = lightning.branch(b);
            const float width = (pass == 0 ? settings.glowWidth : settings.boltWidth) * branch.width;
            for (size_t i = 1; i < branch.count; ++i) {
                const Vec2 p0 = lightning.point(branch.first + i - 1);
                const Vec2 p1 = lightning.point(branch.first + i);
                // The bolt thins towards its end.
                const float taper0 = 1 - 0.6f * static_cast<float>(i - 1) / static_cast<float>(branch.count);
                const float taper1 = 1 - 0.6f * static_cast<float>(i) / static_cast<float>(branch.count);
                const Vec2 d = Normalised(p1 - p0, Vec2{0, -1});
                const Vec2 n{-d.y, d.x};
                const Vec2 n0 = n * (width * 0.5f * taper0);
                const Vec2 n1 = n * (width * 0.5f * taper1);
                if (pass == 0) {
                    if (glow.a == 0) {
                        continue;
                    }
                    AddQuad({{screen(p0 + n0), glowEdge, {0, 0}},
                             {screen(p0), glow, {0, 0}},
                             {screen(p1), glow, {0, 0}},
                             {screen(p1 + n1), glowEdge, {0, 0}}});
                    AddQuad({{screen(p0), glow, {0, 0}},
                             {screen(p0 - n0), glowEdge, {0, 0}},
                             {screen(p1 - n1), glowEdge, {0, 0}},
                             {screen(p1), glow, {0, 0}}});
                } else {
                    // Segments overlap a little at the joints, so the bends show no gaps.
                    const Vec2 reach = d * (width * 0.5f);
                    AddQuad({{screen(p0 - reach + n0), core, {0, 0}},
                             {screen(p0 - reach - n0), core, {0, 0}},
                             {screen(p1 + reach - n1), core, {0, 0}},
                             {screen(p1 + reach + n1), core, {0, 0}}});
                }
            }
        }
    }
    FlushBatch(nullptr, SDL_BLENDMODE_BLEND);
}

}  // namespace folio::Platform
