#pragma once
// Draws the engine's scenes with an SDL_Renderer: scenes in load order, each tree depth first,
// so later siblings cover earlier ones (the same order pointer input hit-tests in). Images and
// labels are multiplied by the alphas of their control groups; a scroll view clips what is under
// it to its viewport, an input field its text to the field. A label is turned into a texture
// once and redrawn from it until its text, size, width or colour change, so an idle label costs
// one copy per frame. A particle system or a lightning strike is one SDL_RenderGeometry batch
// (puffs share one soft spot texture the renderer makes once). With SDL's software renderer
// drawing a window, the costly blends go straight into the window's pixels instead
// (surface_raster.h): cached copies of pictures, faded plain rectangles, rain streaks and the
// bolt.

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math.h"
#include "platform/sdl/surface_raster.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"

namespace folio::Engine {
class Image;
class InputField;
class Label;
class Lightning;
class ParticleSystem;
class RectTransform;
class SceneObject;
class ScrollRect;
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
    // The field that has the keyboard focus gets a blinking caret (none: null).
    void SetFocusedField(const Engine::InputField* field) { focused_ = field; }

    struct Stats {
        int images = 0;
        int labels = 0;
        int labelTexturesBuilt = 0;  // this frame
        int slicedBuilt = 0;         // sliced copies made this frame
        int particles = 0;           // particles drawn this frame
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

    // A picture copied at the size it is drawn, for the software renderer, which blends an
    // unscaled copy about twice as fast as it scales.
    // A copy drawn with a colour or a fade other than plain white keeps a second copy with that
    // tint worked in once it was asked for two frames running: the software renderer blends a
    // picture with its own alpha several times faster than one it must also tint.
    struct ScaledCopy {
        std::weak_ptr<const void> source;
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
        SDL_Texture* tinted = nullptr;
        uint32_t tint = 0;
        uint32_t askedTint = 0;
        uint64_t tintAskedAt = 0;
    };
    struct ScaledKey {
        const void* source;
        SDL_Rect src;
        int width;
        int height;
        friend bool operator==(const ScaledKey& a, const ScaledKey& b) {
            return a.source == b.source && a.src.x == b.src.x && a.src.y == b.src.y &&
                   a.src.w == b.src.w && a.src.h == b.src.h && a.width == b.width &&
                   a.height == b.height;
        }
    };
    struct ScaledKeyHash {
        size_t operator()(const ScaledKey& k) const;
    };
    // A colour as an opaque texture: blending it with an alpha is several times faster in the
    // software renderer than blending a filled rectangle.
    struct SolidColour {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t lastUsed = 0;
    };

    // `outerScroll`: the innermost scroll view above, whose content's children outside it are passed over.
    void Visit(const Engine::SceneObject& object, float alpha, const Engine::ScrollRect* outerScroll = nullptr);
    void FillRect(const SDL_FRect& dst, SDL_Color c);
    // With the software renderer drawing into its window: everything queued drawn, and the
    // window's pixels (inside the current clip) to draw into straight; false otherwise.
    bool WindowPixels(Raster::Target& out);
    ScaledCopy* ScaledFor(const std::shared_ptr<const void>& source, SDL_Texture* texture,
                          const SDL_Rect& src, int width, int height, bool opaque);
    // The texture to draw `copy` with under the tint `c`; `c` is left with what is still to be
    // applied when drawing (white and opaque where the tint is worked into the texture).
    SDL_Texture* Tinted(ScaledCopy& copy, SDL_Color& c, int width, int height);
    static void Release(ScaledCopy& copy);
    // The software renderer: `copy`, the render target just drawn, as a texture whose pixels
    // can be read (the target is the window again afterwards, whatever happens).
    SDL_Texture* Readable(SDL_Texture* copy);
    // Blends a readable copy, untinted, straight into the window's pixels at `at`; false when
    // it must go through the renderer.
    bool DrawStraight(SDL_Texture* copy, const SDL_Rect& at, SDL_Color c);
    // Clears the target unless the first thing drawn covers all of it.
    void ClearUnlessCovered(const SDL_FRect* opaqueCover);
    void DrawImage(const Engine::Image& image, const Engine::Affine& toWorld, float alpha);
    // The nine pieces of a sliced picture; the software renderer draws them once per drawn
    // size into a copy and then blends only that.
    void DrawSliced(const Engine::Image& image, const Texture& texture,
                    const Engine::Affine& toWorld, SDL_Color c, const Engine::Rect& local);
    ScaledCopy* SlicedFor(const Engine::Image& image, const Texture& texture,
                          const Engine::Rect& local, int width, int height, int leftPixels,
                          int bottomPixels);
    // Draws the pieces of `local` into the pixel rectangle `dst` of the current target.
    void CopyPieces(const Engine::Image& image, const Texture& texture, const Engine::Rect& local,
                    const SDL_FRect& dst);
    void DrawLabel(const Engine::Label& label, const Engine::Affine& toWorld, float alpha);
    void DrawParticles(const Engine::ParticleSystem& system, const Engine::Affine& toWorld, float alpha);
    void DrawLightning(const Engine::Lightning& lightning, const Engine::Affine& toWorld, float alpha);
    // A quad of four vertices (corners in order around it) into the batch.
    void AddQuad(const SDL_Vertex (&corners)[4]);
    void FlushBatch(SDL_Texture* texture, SDL_BlendMode blend);
    // Draws the batch at a fraction of the resolution and stretches it over its place.
    void DrawReduced(SDL_Texture* texture, SDL_BlendMode blend, Engine::Color base);
    SDL_Texture* PuffTexture();
    void DrawCaret(const Engine::InputField& field, float alpha);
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
    std::vector<int> indices_;
    Raster::Bands bands_;
    SDL_Texture* puff_ = nullptr;
    SDL_Texture* scratch_ = nullptr;
    int scratchWidth_ = 0;
    int scratchHeight_ = 0;
    SDL_Texture* stretched_ = nullptr;
    int stretchedWidth_ = 0;
    int stretchedHeight_ = 0;
    // The puffs last drawn into `stretched_` (their vertices on the screen) and where it went.
    struct ReducedPuffs {
        const SDL_Texture* texture = nullptr;  // `stretched_` while it holds them
        std::vector<SDL_Vertex> vertices;
        SDL_Rect at{};
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        Engine::Color base;
        // The puffs `now` are close enough to these to be shown with the same image.
        bool Shows(const std::vector<SDL_Vertex>& now, SDL_BlendMode nowBlend, Engine::Color nowBase) const;
    };
    ReducedPuffs reduced_;
    bool software_ = false;
    const Engine::InputField* focused_ = nullptr;
    bool needsClear_ = false;
    float outputWidth_ = 0;
    std::unordered_map<ScaledKey, ScaledCopy, ScaledKeyHash> scaled_;
    // The scaled sizes asked for in the previous frame: a size asked for twice in a row is
    // stable enough to copy (a zoom animation asks for a new one every frame).
    std::vector<ScaledKey> askedBefore_;
    std::vector<ScaledKey> asked_;
    std::unordered_map<uint32_t, SolidColour> solids_;
};

}  // namespace folio::Platform
