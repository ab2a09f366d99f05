#pragma once
// Draws the engine's scenes with an SDL_Renderer: scenes in load order, each tree depth first,
// so later siblings cover earlier ones (the same order pointer input hit-tests in). Images and
// labels are multiplied by the alphas of their control groups; a scroll view clips what is under
// it to its viewport. A label is turned into a texture once and redrawn from it until its text,
// size, width or colour change, so an idle label costs one copy per frame.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"

namespace folio::Engine {
class Image;
class Label;
class RectTransform;
class SceneObject;
class World;
struct Affine;
}  // namespace folio::Engine

namespace folio::Platform {

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, const TtfTextLayout& text);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    // Expires when this renderer's textures may no longer be destroyed by their owners.
    std::weak_ptr<const void> LivenessToken() const { return alive_; }
    TextureLoader textureLoader() const { return TextureLoader(renderer_, alive_); }

    Engine::Color clearColor{0, 0, 0, 1};

    // Clears the target and draws every scene of the world (no present).
    void Draw(const Engine::World& world);

    struct Stats {
        int images = 0;
        int labels = 0;
        int labelTexturesBuilt = 0;  // this frame
    };
    const Stats& lastFrame() const { return stats_; }
    size_t cachedLabelCount() const { return labels_.size(); }

private:
    struct LabelEntry {
        std::weak_ptr<const void> alive;
        std::string text;
        float fontSize = 0;
        float maxWidth = 0;
        bool rich = true;
        uint32_t rgb = 0;
        float alignFraction = 0;
        float scale = 0;
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
        uint64_t builtAt = 0;
        std::shared_ptr<const TextLayoutResult> layout;
    };

    void Visit(const Engine::SceneObject& object, float alpha);
    void DrawImage(const Engine::Image& image, const Engine::Affine& toWorld, float alpha);
    void DrawLabel(const Engine::Label& label, const Engine::Affine& toWorld, float alpha);
    void BuildLabelTexture(LabelEntry& entry, float scale);
    void PushClip(const Engine::RectTransform& viewport);
    void PopClip();
    void Sweep();

    SDL_Renderer* renderer_;
    const TtfTextLayout* text_;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    float outputHeight_ = 0;
    uint64_t frame_ = 0;
    Stats stats_;
    std::vector<SDL_Rect> clips_;
    std::unordered_map<const Engine::Label*, LabelEntry> labels_;
    std::vector<SDL_Vertex> vertices_;
};

}  // namespace folio::Platform
