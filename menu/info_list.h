#pragma once
// The information list at the foot of the novels menu, as the server sends it: group titles,
// pictures with a text, pictures that are links, and the row of social-network icons, which
// always comes last. The entries live from the menu's show to its hide.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "menu/info_list_elements.h"
#include "menu/menu_seams.h"
#include "server/common_request.h"
#include "ui/url_picture.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::UI {
class Skin;
}

namespace folio::Menu::UI {

class InfoList : public Engine::Component, public IInfoList {
public:
    InfoList() : Component(Engine::Tick::None) {}

    // Set in the scene.
    SocialsElementView* socials = nullptr;
    Engine::SceneObject* elementsAnchor = nullptr;
    std::function<GroupTitleElementView&(Engine::SceneObject& anchor)> titleTemplate;
    std::function<ImgTextElementView&(Engine::SceneObject& anchor)> imgTextTemplate;
    std::function<ImgLinkElementView&(Engine::SceneObject& anchor)> imgLinkTemplate;
    folio::UI::UrlPictureFactory pictures;
    Platform::IUrlOpener* urls = nullptr;
    std::vector<Engine::SceneObject*> showedElements;

    void Show(const Server::FooterList& elements) override;
    void Hide() override;
    Engine::SceneObject* footerObject() override { return &sceneObject(); }

private:
    void Add(Engine::Component& view);
};

// The list (its entries' templates and the social icons for `socialKeys`) under `parent`.
InfoList& BuildInfoList(Engine::SceneObject& parent, const folio::UI::Skin& skin, folio::UI::UrlPictureFactory pictures,
                        Platform::IUrlOpener* urls);

// The networks the social row has icons for, in their order.
inline constexpr const char* SOCIAL_KEYS[] = {"site", "forum", "video", "chat", "mail"};

}  // namespace folio::Menu::UI
