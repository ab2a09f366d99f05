#pragma once
// What the menu screens ask of the parts around them that other folders (or later work) make:
// the footer's information list, the windows the start actions open, and the menu music by
// URL. Each is optional: a screen without one leaves that step out.

#include <functional>
#include <memory>
#include <string>

#include "server/common_request.h"

namespace folio::Engine {
struct AudioClip;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class WindowBase;
}

namespace folio::Menu::UI {

// The information list at the foot of the menu.
class IInfoList {
public:
    virtual ~IInfoList() = default;
    virtual void Show(const Server::FooterList& elements) = 0;
    virtual void Hide() = 0;
    // Its object, which the menu keeps below the groups; null when it lives elsewhere.
    virtual Engine::SceneObject* footerObject() = 0;
};

// A window a start action opens: how to show it, and the window whose `onHided` tells the
// menu to go on with the next action.
struct StartWindow {
    std::function<void()> show;
    folio::UI::WindowBase* window = nullptr;
    explicit operator bool() const { return show && window != nullptr; }
};

// A sound fetched by URL, loaded once and let go when no longer played.
class IUrlSound {
public:
    virtual ~IUrlSound() = default;
    // Starts loading; `onLoad` gets the clip (null when it could not be loaded).
    virtual void Load(std::function<void(std::shared_ptr<const Engine::AudioClip>)> onLoad) = 0;
    // Lets the sound go; no `onLoad` follows.
    virtual void Unload() = 0;
};

using UrlSoundFactory = std::function<std::unique_ptr<IUrlSound>(const std::string& url)>;

}  // namespace folio::Menu::UI
