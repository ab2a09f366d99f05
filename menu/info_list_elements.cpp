/*
 * Loads and releases the pictures of footer entries and opens their links. ElementPicture holds
 * the request for one picture and puts the sprite on the image when it arrives. The link and
 * social views connect their buttons once in Init and look up the address at each press, so links
 * may be set or replaced afterwards.
 */
#include "menu/info_list_elements.h"

#include "engine/button.h"
#include "engine/image.h"
#include "engine/scene_object.h"
#include "menu/open_url.h"

namespace folio::Menu::UI {

// The request is kept in texture_ so that Release can unload it. With no factory, URL or image,
// nothing is requested and the image stays as it was.
void ElementPicture::Load(Engine::Image* image, const folio::UI::UrlPictureFactory& pictures, const std::string& url,
                          std::weak_ptr<const void> alive) {
    if (!pictures || url.empty() || image == nullptr) {
        return;
    }
    texture_ = pictures(url);
    if (!texture_) {
        return;
    }
    texture_->Load([image, alive](std::shared_ptr<const Engine::Sprite> sprite) {
        // The picture may arrive after the view has gone, when the image pointer no longer holds;
        // a null sprite leaves the placeholder in place.
        if (!alive.expired() && sprite) {
            image->sprite = std::move(sprite);
            // White replaces the placeholder's tint, which would otherwise colour the picture.
            image->color = {1, 1, 1, 1};
            image->preserveAspect = true;
        }
    });
}

void ElementPicture::Release(Engine::Image* image) {
    if (image != nullptr) {
        image->sprite = nullptr;
    }
    if (texture_) {
        texture_->Unload();
        texture_.reset();
    }
}

void ImgLinkElementView::Init() {
    if (btn != nullptr) {
        btn->onClick.Add([this, alive = LivenessToken()] {
            if (!alive.expired()) {
                OpenLink(urls, link);
            }
        });
    }
}

void SocialsElementView::Init() {
    for (const IconElement& icon : icons) {
        if (icon.button != nullptr) {
            // The handler owns a copy of the key, so it does not depend on the icons vector
            // staying as it is.
            icon.button->onClick.Add([this, alive = LivenessToken(), key = icon.key] {
                if (!alive.expired()) {
                    Open(key);
                }
            });
        }
    }
}

void SocialsElementView::Show(const std::vector<std::pair<std::string, std::string>>& socialLinks) {
    links.clear();
    for (const auto& [key, url] : socialLinks) {
        // The first link for a key wins: after "chat" with A and "chat" with B, the button opens
        // A.
        links.emplace(key, url);
    }
    for (const IconElement& icon : icons) {
        if (icon.button != nullptr) {
            icon.button->sceneObject().SetActive(links.contains(icon.key));
        }
    }
    sceneObject().SetAsLastSibling();
    sceneObject().SetActive(true);
}

// A key without a link does nothing.
void SocialsElementView::Open(const std::string& key) {
    if (auto link = links.find(key); link != links.end()) {
        OpenLink(urls, link->second);
    }
}

}  // namespace folio::Menu::UI
