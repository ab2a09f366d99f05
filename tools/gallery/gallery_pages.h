#pragma once
// The toolkit's pages of the gallery: each window on the skin, shown as the application shows
// it, with a test that says when it has finished appearing (a screenshot waits for it).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/skin.h"

namespace folio::Engine {
class Scene;
class SceneObject;
class Canvas;
}  // namespace folio::Engine

namespace folio::Platform {
class IClipboard;
class IUrlOpener;
class TextureLoader;
}  // namespace folio::Platform

namespace folio::Gallery {

inline constexpr std::string_view PAGES[] = {"widgets", "dialog", "error", "wait", "wait-mini", "shutter"};
bool IsPage(std::string_view name);

struct PageServices {
    const UI::Skin* skin = nullptr;
    const Platform::TextureLoader* textures = nullptr;
    Platform::IClipboard* clipboard = nullptr;
    Platform::IUrlOpener* urls = nullptr;
};

struct Page {
    Engine::SceneObject* root = nullptr;
    Engine::Canvas* canvas = nullptr;
    // True once the page's window has fully appeared.
    std::function<bool()> ready;
    // What the page's components point at (the wait handles, the widget gallery's state).
    std::vector<std::shared_ptr<void>> keep;
};

// Builds the page `name` as a root canvas of `scene`.
Page BuildPage(std::string_view name, Engine::Scene& scene, const PageServices& services);

// A row of buttons along the bottom of `root`, one per page; a click asks for that page.
void AddPageButtons(Engine::SceneObject& root, const UI::Skin& skin, std::function<void(std::string)> open);

}  // namespace folio::Gallery
