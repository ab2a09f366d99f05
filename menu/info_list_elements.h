#pragma once
// The views of the footer's entries: a group title, a picture with a text, a picture that
// is a link, and the row of social-network icons (one per network key, set with the scene).
// Pictures come by URL and are let go when their entry goes.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "ui/url_picture.h"

namespace folio::Engine {
class Button;
class Image;
class Label;
}  // namespace folio::Engine
namespace folio::Platform {
class IUrlOpener;
}

namespace folio::Menu::UI {

class GroupTitleElementView : public Engine::Component {
public:
    GroupTitleElementView() : Component(Engine::Tick::None) {}
    Engine::Label* text = nullptr;
};

// A picture by URL on an image, shown at its aspect ratio once it arrives.
class ElementPicture {
public:
    void Load(Engine::Image* image, const folio::UI::UrlPictureFactory& pictures, const std::string& url,
              std::weak_ptr<const void> alive);
    void Release(Engine::Image* image);

private:
    std::unique_ptr<folio::UI::IUrlPicture> texture_;
};

class ImgTextElementView : public Engine::Component {
public:
    ImgTextElementView() : Component(Engine::Tick::None) {}
    Engine::Image* image = nullptr;
    Engine::Label* text = nullptr;
    ElementPicture texture;

protected:
    void OnDestroy() override { texture.Release(image); }
};

class ImgLinkElementView : public Engine::Component {
public:
    ImgLinkElementView() : Component(Engine::Tick::None) {}
    Engine::Image* image = nullptr;
    Engine::Button* btn = nullptr;
    std::string link;
    ElementPicture texture;
    Platform::IUrlOpener* urls = nullptr;

    void Init();

protected:
    void OnDestroy() override { texture.Release(image); }
};

class SocialsElementView : public Engine::Component {
public:
    struct IconElement {
        std::string key;
        Engine::Button* button = nullptr;
    };
    SocialsElementView() : Component(Engine::Tick::None) {}
    std::vector<IconElement> icons;
    std::map<std::string, std::string> links;
    Platform::IUrlOpener* urls = nullptr;

    // Connects the icons.
    void Init();
    // Shows the icons whose key has a link, below every entry.
    void Show(const std::vector<std::pair<std::string, std::string>>& socialLinks);
    void Open(const std::string& key);
};

}  // namespace folio::Menu::UI
