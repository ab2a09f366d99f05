#pragma once
// An image that shows a picture fetched by URL. Asking for another picture, clearing it or
// destroying the slot drops whatever is still on its way, so a late arrival never lands on a
// cover or window that has moved on. Until a picture arrives (or when it cannot be loaded) the
// image shows its plain colour.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/math.h"
#include "ui/url_picture.h"

namespace folio::Engine {
class Image;
}

namespace folio::Menu::UI {

class PictureSlot {
public:
    // The image and the colour it shows without a picture.
    void Bind(Engine::Image& image, Engine::Color plain);
    // Clears the image and loads `url` (nothing for none or empty); on arrival the picture is
    // shown whole, its aspect ratio kept.
    void Load(const folio::UI::UrlPictureFactory& pictures, const std::optional<std::string>& url);
    // Shows the plain colour; the picture already loaded stays held (see Unload).
    void Clear();
    // Lets the picture go and drops a load on its way; the image keeps what it shows.
    void Unload();
    const folio::UI::IUrlPicture* picture() const { return picture_.get(); }

private:
    Engine::Image* image_ = nullptr;
    Engine::Color plain_{};
    std::unique_ptr<folio::UI::IUrlPicture> picture_;
    // Changes with every load, clear and unload: an arrival for an earlier one is dropped.
    uint64_t generation_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::Menu::UI
