/*
 * Shows one fetched picture at a time. Load drops the old one, paints the plain colour and starts
 * the new request, whose arrival is used only if the slot still exists and the generation is
 * unchanged.
 */
#include "menu/picture_slot.h"

#include "engine/image.h"

namespace folio::Menu::UI {

void PictureSlot::Bind(Engine::Image& image, Engine::Color plain) {
    image_ = &image;
    plain_ = plain;
}

void PictureSlot::Load(const folio::UI::UrlPictureFactory& pictures, const std::optional<std::string>& url) {
    Unload();
    Clear();
    if (!pictures || !url || url->empty()) {
        return;
    }
    picture_ = pictures(*url);
    if (!picture_) {
        return;
    }
    // Liveness is tested first, since a destroyed slot has no generation to read. Unload raises
    // the count: a first Load asks with 1, a second makes it 2, so the first arrival is dropped.
    picture_->Load([this, alive = std::weak_ptr<bool>(alive_), asked = generation_](
                       std::shared_ptr<const Engine::Sprite> sprite) {
        if (alive.expired() || asked != generation_ || image_ == nullptr || !sprite) {
            return;
        }
        image_->sprite = std::move(sprite);
        image_->type = Engine::ImageType::Simple;
        image_->preserveAspect = true;
        image_->color = {1, 1, 1, 1};
    });
}

void PictureSlot::Clear() {
    if (image_ != nullptr) {
        image_->sprite = nullptr;
        image_->preserveAspect = false;
        image_->color = plain_;
    }
}

void PictureSlot::Unload() {
    ++generation_;
    if (picture_) {
        picture_->Unload();
        picture_.reset();
    }
}

}  // namespace folio::Menu::UI
