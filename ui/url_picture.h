#pragma once
// A picture fetched by URL, as the interface asks for one: loaded once, shown when it
// arrives, let go when no longer shown. The content loader implements it; tests use fakes.

#include <functional>
#include <memory>
#include <string>

namespace folio::Engine {
struct Sprite;
}

namespace folio::UI {

class IUrlPicture {
public:
    virtual ~IUrlPicture() = default;
    // Starts loading; `onLoad` gets the picture, or null when it could not be loaded.
    virtual void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) = 0;
    // Lets the picture go; no `onLoad` follows.
    virtual void Unload() = 0;
};

using UrlPictureFactory = std::function<std::unique_ptr<IUrlPicture>(const std::string& url)>;

}  // namespace folio::UI
