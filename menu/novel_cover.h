#pragma once
// One cover of the novels menu: the novel's picture, its title and a bar filled by how far the
// player has read. A tap selects the novel. It follows pushed records of its novel while it is
// enabled, and lets its picture go when disabled.

#include <functional>
#include <memory>
#include <string>

#include "core/event.h"
#include "engine/component.h"
#include "menu/picture_slot.h"
#include "server/novel_request.h"
#include "ui/url_picture.h"

namespace folio::Engine {
class Button;
class Image;
class Label;
class SceneObject;
}  // namespace folio::Engine
namespace folio::UI {
class Skin;
}

namespace folio::Menu::UI {

class NovelList;

using OnNovelSelect = std::function<void(const std::string& key)>;

// The share of a novel read: full when complete, else (chapter - 1) / chaptersCount kept
// within 0..1, and empty for a novel without chapters.
float CoverFill(const Server::NovelInfo& info);

class NovelCover : public Engine::Component {
public:
    NovelCover() : Component(Engine::Tick::None) {}

    Engine::Label* headText = nullptr;
    Engine::Image* image = nullptr;
    // A horizontally filled bar.
    Engine::Image* progress = nullptr;
    Engine::Button* button = nullptr;
    OnNovelSelect onSelect;
    NovelList* novelList = nullptr;
    std::string key;
    folio::UI::UrlPictureFactory pictures;

    void Init(const std::string& novelKey, NovelList& list, OnNovelSelect select);
    // The button's press.
    void Select();
    const folio::UI::IUrlPicture* texture() const { return texture_.picture(); }

protected:
    void OnDisable() override;

private:
    void ShowFill(const Server::NovelInfo& info);

    PictureSlot texture_;
    EventHandle updateHandle_ = 0;
    std::weak_ptr<const void> listAlive_;
};

// Size of one cover in layout units.
inline constexpr float COVER_WIDTH = 156;
// The picture (3:4), the bar and two lines of title.
inline constexpr float COVER_HEIGHT = COVER_WIDTH * 4 / 3 + 84;

// A cover under `parent`, COVER_WIDTH x COVER_HEIGHT, its picture slot showing the plain card
// colour until a picture arrives.
NovelCover& BuildNovelCover(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                            folio::UI::UrlPictureFactory pictures);

}  // namespace folio::Menu::UI
