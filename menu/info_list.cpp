/*
 * Turns the server's footer elements into views at the foot of the menu and takes them down again.
 * Show matches each element to its type, has that type's template make a view under
 * elementsAnchor, fills it and passes it to Add, which records the object so that Hide can destroy
 * it. The row of social buttons is different: it is built once, then only shown and hidden.
 * BuildInfoList supplies the anchor, the templates and the services that Show relies on.
 */
#include "menu/info_list.h"

#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_element.h"
#include "engine/layout_group.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "ui/build.h"
#include "ui/localized_text.h"
#include "user/local.h"

namespace folio::Menu::UI {
namespace {

namespace Theme = folio::UI::Theme;
constexpr float TITLE_HEIGHT = 64;
constexpr float IMG_TEXT_HEIGHT = 150;
constexpr float IMG_LINK_HEIGHT = 220;
// Leaves 12 above and 12 below the 72-high buttons, which the row centres.
constexpr float SOCIALS_HEIGHT = 96;
constexpr float PICTURE_SIZE = 120;
constexpr float SOCIAL_BUTTON_WIDTH = 200;
constexpr float SOCIAL_BUTTON_HEIGHT = 72;

// The root's layout group controls its children's heights, and this component is where it reads
// the height a row asks for.
void PreferHeight(Engine::SceneObject& object, float height) {
    object.AddComponent<Engine::LayoutElement>().preferredHeight = height;
}

}  // namespace

// An element that matches none of the four types, or whose template is not set, adds nothing. New
// entries join those already recorded, so a Hide belongs between two shows.
void InfoList::Show(const Server::FooterList& elements) {
    folio::UI::RefreshTexts(sceneObject());
    for (const auto& element : elements) {
        if (const auto* social = dynamic_cast<const Server::SocialsElement*>(element.get())) {
            if (socials != nullptr) {
                // This moves the row to the end at once, but entries that follow in the list are
                // created after it, so the row is moved again once the loop is done.
                socials->Show(social->links);
            }
        } else if (const auto* title = dynamic_cast<const Server::GroupTitleElement*>(element.get())) {
            if (titleTemplate) {
                GroupTitleElementView& view = titleTemplate(*elementsAnchor);
                view.text->SetText(Lang::Local::Tr(title->text));
                Add(view);
            }
        } else if (const auto* imgText = dynamic_cast<const Server::ImgTextElement*>(element.get())) {
            if (imgTextTemplate) {
                ImgTextElementView& view = imgTextTemplate(*elementsAnchor);
                view.text->SetText(Lang::Local::Tr(imgText->text));
                // A missing image becomes an empty URL, for which Load returns at once and the
                // image keeps its plain plate. The token stops a late picture from touching a view
                // that has gone.
                view.texture.Load(view.image, pictures, imgText->image.value_or(""), view.LivenessToken());
                Add(view);
            }
        } else if (const auto* imgLink = dynamic_cast<const Server::ImgLinkElement*>(element.get())) {
            if (imgLinkTemplate) {
                ImgLinkElementView& view = imgLinkTemplate(*elementsAnchor);
                // The template has already run Init by now. That is fine because the click handler
                // reads link and urls at the moment of the press.
                view.link = imgLink->link.value_or("");
                view.urls = urls;
                view.texture.Load(view.image, pictures, imgLink->image.value_or(""), view.LivenessToken());
                Add(view);
            }
        }
    }
    // The icons stay below every entry.
    if (socials != nullptr && socials->sceneObject().activeSelf()) {
        // The row is still inactive here when no socials element has come since the last Hide.
        socials->sceneObject().SetAsLastSibling();
    }
}

// Resets the offset and scale, makes the entry visible and records its object. An entry that
// skipped this step would outlive Hide.
void InfoList::Add(Engine::Component& view) {
    Engine::SceneObject& object = view.sceneObject();
    auto& rt = object.rectTransform();
    rt.SetAnchoredPosition({0, 0});
    rt.SetLocalScale({1, 1, 1});
    object.SetActive(true);
    showedElements.push_back(&object);
}

// The social row is only switched off because the next Show uses it again, while the entries are
// destroyed, which also releases their pictures.
void InfoList::Hide() {
    if (socials != nullptr) {
        socials->sceneObject().SetActive(false);
    }
    for (Engine::SceneObject* element : showedElements) {
        element->Destroy();
    }
    // The recorded pointers are dead after the loop; dropping them keeps a second Hide from
    // destroying the same objects twice.
    showedElements.clear();
}

// The templates keep a reference to the skin, and the views keep the plain urls pointer, so both
// have to outlive the list.
InfoList& BuildInfoList(Engine::SceneObject& parent, const folio::UI::Skin& skin, folio::UI::UrlPictureFactory pictures,
                        Platform::IUrlOpener* urls) {
    using namespace folio::UI::Build;
    Engine::SceneObject& root = parent.CreateChild("InfoList");
    auto& list = root.AddComponent<InfoList>();
    auto& layout = root.AddComponent<Engine::VerticalLayoutGroup>();
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    layout.childControlHeight = true;
    layout.SetSpacing(Theme::SPACING);
    // Entries and the social row share this one parent, which is what lets SetAsLastSibling put
    // the row below every entry.
    list.elementsAnchor = &root;
    list.pictures = std::move(pictures);
    list.urls = urls;

    list.titleTemplate = [](Engine::SceneObject& anchor) -> GroupTitleElementView& {
        Engine::SceneObject& object = anchor.CreateChild("GroupTitle");
        PreferHeight(object, TITLE_HEIGHT);
        auto& view = object.AddComponent<GroupTitleElementView>();
        view.text = &Write(Stretch(object, "Text", {Theme::SPACING, Theme::SPACING, 0, 0}), "", Theme::FONT_TITLE,
                           Engine::TextAnchor::MiddleLeft, Theme::TEXT_ON_DARK);
        view.text->SetWrapping(false);
        // With wrapping off, a long title shrinks from the title size towards the body size
        // instead of taking a second line.
        view.text->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_TITLE);
        return view;
    };
    list.imgTextTemplate = [&skin](Engine::SceneObject& anchor) -> ImgTextElementView& {
        Engine::SceneObject& object = anchor.CreateChild("ImgText");
        PreferHeight(object, IMG_TEXT_HEIGHT);
        SlicedPanel(object, skin, folio::UI::SkinSprites::CARD, Theme::CARD);
        auto& view = object.AddComponent<ImgTextElementView>();
        // Anchored to the middle of the left edge: 120 high in a 150-high row leaves 15 above and
        // below.
        Engine::SceneObject& picture = Anchor(object, "Picture", {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                                              {Theme::SPACING, 0}, {PICTURE_SIZE, PICTURE_SIZE});
        view.image = &Paint(picture, Theme::PLATE);
        view.image->preserveAspect = true;
        // The first inset clears the picture: one spacing before it, its 120 of width, and one
        // spacing after it.
        view.text = &Write(Stretch(object, "Text", {Theme::SPACING * 2 + PICTURE_SIZE, Theme::SPACING * 2,
                                                    Theme::SPACING, Theme::SPACING}),
                           "", Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft);
        view.text->SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);
        return view;
    };
    list.imgLinkTemplate = [&skin](Engine::SceneObject& anchor) -> ImgLinkElementView& {
        Engine::SceneObject& object = anchor.CreateChild("ImgLink");
        PreferHeight(object, IMG_LINK_HEIGHT);
        auto& view = object.AddComponent<ImgLinkElementView>();
        Engine::Image& frame = SlicedPanel(object, skin, folio::UI::SkinSprites::CARD, Theme::CARD);
        // The button sits on this same object, so the frame has to receive the pointer for the
        // whole card to be pressable.
        frame.raycastTarget = true;
        view.btn = &object.AddComponent<Engine::Button>();
        view.image = &Paint(Stretch(object, "Picture", {Theme::SPACING, Theme::SPACING, Theme::SPACING, Theme::SPACING}),
                            Theme::PLATE);
        view.image->preserveAspect = true;
        // Runs after btn is set, since Init connects nothing when the button is null.
        view.Init();
        return view;
    };

    Engine::SceneObject& row = root.CreateChild("Socials");
    PreferHeight(row, SOCIALS_HEIGHT);
    auto& socials = row.AddComponent<SocialsElementView>();
    socials.urls = urls;
    auto& icons = row.AddComponent<Engine::HorizontalLayoutGroup>();
    icons.childAlignment = Engine::TextAnchor::MiddleCenter;
    icons.SetSpacing(Theme::SPACING * 2);
    // Every network gets a button here, whether or not the server will send a link for it;
    // SocialsElementView::Show later picks the visible ones.
    for (const char* key : SOCIAL_KEYS) {
        // A labelled button per link, as readable as the window's other buttons.
        Engine::SceneObject& icon = row.CreateChild(std::string("Icon_") + key);
        icon.rectTransform().SetSizeDelta({SOCIAL_BUTTON_WIDTH, SOCIAL_BUTTON_HEIGHT});
        ButtonParts button = Button(icon, skin, "");
        // The text key is built from the network key, so "chat" looks up "Social chat".
        folio::UI::Localize(*button.label, std::string("Social ") + key);
        socials.icons.push_back({key, button.button});
    }
    // Has to follow the loop, because Init connects only the icons already in the vector.
    socials.Init();
    row.SetActive(false);
    list.socials = &socials;
    return list;
}

}  // namespace folio::Menu::UI
