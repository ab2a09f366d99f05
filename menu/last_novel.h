#pragma once
// The banner at the top of the novels menu: the header picture of the novel the player should
// go on with, its title, the chapter's description and a start or continue button. It stays
// hidden when the catalog names no such novel, or one it does not hold.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/event.h"
#include "engine/component.h"
#include "menu/novel_cover.h"
#include "menu/picture_slot.h"
#include "server/novel_request.h"
#include "ui/url_picture.h"

namespace folio::Menu::UI {

class LastNovel : public Engine::Component {
public:
    LastNovel() : Component(Engine::Tick::None) {}

    NovelList* novelList = nullptr;
    Engine::Image* image = nullptr;
    Engine::Button* btn = nullptr;
    Engine::Label* title = nullptr;
    Engine::Label* text = nullptr;
    Engine::Label* continueText = nullptr;
    OnNovelSelect onClick;
    std::optional<Server::NovelInfo> info;
    folio::UI::UrlPictureFactory pictures;

    // Shows the catalog's novel `key`; false (and hidden) when the catalog does not hold it.
    bool Show(const std::string& key, OnNovelSelect click);
    void Hide();
    // The button's press.
    void OnClick();
    const folio::UI::IUrlPicture* texture() const { return texture_.picture(); }

protected:
    void OnDisable() override;

private:
    void ShowTexts(const Server::NovelInfo& record);
    void Unsubscribe();

    PictureSlot texture_;
    EventHandle updateHandle_ = 0;
    std::weak_ptr<const void> listAlive_;
};

inline constexpr float BANNER_HEIGHT = 390;

// The banner under `parent`, BANNER_HEIGHT high and as wide as the parent lays it out, hidden.
LastNovel& BuildLastNovel(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                          folio::UI::UrlPictureFactory pictures);

}  // namespace folio::Menu::UI
