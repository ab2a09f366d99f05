#pragma once
// The gallery: one canvas with every widget the renderer draws, laid out on the 720 x 1280
// reference canvas. The colours are constants so that screenshot checks know what to expect.

#include <memory>

#include "engine/math.h"
#include "platform/sdl/texture.h"
#include "platform/sdl/ttf_text_layout.h"

namespace folio::Engine {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class InputField;
class Label;
class Scene;
class SceneObject;
class ScrollRect;
class Toggle;
}  // namespace folio::Engine

namespace folio::Gallery {

inline constexpr Engine::Color BACKGROUND{0.12f, 0.16f, 0.23f, 1};
inline constexpr Engine::Color PANEL{0.20f, 0.25f, 0.33f, 1};
inline constexpr Engine::Color BUTTON{0.20f, 0.60f, 0.30f, 1};
inline constexpr Engine::Color TOGGLE{0.30f, 0.30f, 0.36f, 1};
inline constexpr Engine::Color CHECK_MARK{0.95f, 0.80f, 0.20f, 1};
inline constexpr Engine::Color FIELD{0.95f, 0.95f, 0.95f, 1};
inline constexpr Engine::Color FADED_PANEL{1, 1, 1, 1};
inline constexpr float FADED_ALPHA = 0.35f;
inline constexpr Engine::Color ROW_A{0.85f, 0.35f, 0.30f, 1};
inline constexpr Engine::Color ROW_B{0.30f, 0.45f, 0.85f, 1};
inline constexpr Engine::Color WINDOW{0.55f, 0.30f, 0.60f, 1};
inline constexpr Engine::Color TEXT{1, 1, 1, 1};

struct GalleryScene {
    Engine::SceneObject* root = nullptr;
    Engine::Canvas* canvas = nullptr;
    Engine::Image* background = nullptr;
    Engine::Label* title = nullptr;
    Engine::Label* sizes[3] = {};
    Engine::Label* richText = nullptr;
    Engine::Label* paragraph = nullptr;
    Engine::ScrollRect* scroll = nullptr;
    Engine::SceneObject* listContent = nullptr;
    Engine::Button* button = nullptr;
    Engine::Label* buttonLabel = nullptr;
    Engine::Toggle* toggle = nullptr;
    Engine::Image* checkMark = nullptr;
    Engine::InputField* input = nullptr;
    Engine::CanvasGroup* faded = nullptr;
    Engine::Image* fadedPanel = nullptr;
    Engine::SceneObject* window = nullptr;
    Engine::Image* radial = nullptr;
    int clicks = 0;
    int submits = 0;
};

// The icons for <sprite=N>: 0 a key (gold), 1 a gem (cyan).
std::shared_ptr<const Platform::SymbolSheet> MakeSymbols();

// Builds the gallery into `scene`; the returned pointers stay valid while the scene lives.
std::unique_ptr<GalleryScene> BuildGallery(Engine::Scene& scene,
                                           const Platform::TextureLoader& textures);

}  // namespace folio::Gallery
