/*
 * Builds one menu group and fills it with covers. BuildNovelsGroup lays out the heading and the
 * sideways row and leaves a cover factory on the group; Init then sets the heading and runs that
 * factory once per novel key. The group starts inactive, so the caller can fill it before
 * activating it.
 */
#include "menu/novels_group.h"

#include "engine/label.h"
#include "engine/layout_element.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"
#include "menu/layout_fit.h"
#include "ui/build.h"
#include "ui/nested_scroll_rect.h"

namespace folio::Menu::UI {

using folio::UI::Build::Anchor;
using folio::UI::Build::Paint;
using folio::UI::Build::Write;
namespace Theme = folio::UI::Theme;

void NovelsGroup::Init(const std::string& name, NovelList& novelList, const std::vector<std::string>& novels,
                       const OnNovelSelect& onSelect) {
    if (headText != nullptr) {
        headText->SetText(name);
    }
    if (anchor == nullptr || !coverTemplate) {
        return;
    }
    // Covers are only appended, so Init expects a fresh group; a key listed twice gets two covers.
    for (const auto& key : novels) {
        NovelCover& cover = coverTemplate(*anchor);
        cover.sceneObject().rectTransform().SetLocalScale({1, 1, 1});
        cover.Init(key, novelList, onSelect);
        cover.sceneObject().SetActive(true);
        covers_.push_back(&cover);
    }
}

NovelsGroup& BuildNovelsGroup(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                              const folio::UI::UrlPictureFactory& pictures) {
    Engine::SceneObject& root = Anchor(parent, "NovelsGroup", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, GROUP_HEIGHT});
    // As wide as the menu's layout makes it.
    auto& element = root.AddComponent<Engine::LayoutElement>();
    element.preferredWidth = 0;
    element.preferredHeight = GROUP_HEIGHT;
    auto& group = root.AddComponent<NovelsGroup>();
    group.headText = &Write(Anchor(root, "Heading", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, GROUP_HEADING_HEIGHT}), "",
                            Theme::FONT_TITLE, Engine::TextAnchor::MiddleLeft, Theme::TEXT_ON_DARK);
    group.headText->SetWrapping(false);
    group.headText->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_TITLE);

    // The row scrolls sideways inside the menu's vertical scroll.
    Engine::SceneObject& row = Anchor(root, "Row", {0, 0}, {1, 0}, {0.5f, 0}, {}, {0, COVER_HEIGHT});
    // Fully transparent, yet it takes raycasts, so a drag that starts in the gap between two
    // covers still reaches the scroll.
    Paint(row, {0, 0, 0, 0}).raycastTarget = true;
    auto& scroll = row.AddComponent<folio::UI::NestedScrollRect>();
    scroll.horizontal = true;
    scroll.vertical = false;
    // Pinned to the row's left edge with no width of its own; FitToLayout widens it to the covers,
    // which gives the scroll its range.
    Engine::SceneObject& covers = Anchor(row, "Covers", {0, 0}, {0, 1}, {0, 1}, {}, {0, 0});
    auto& layout = covers.AddComponent<Engine::HorizontalLayoutGroup>();
    layout.SetSpacing(Theme::SPACING + 8);
    layout.childAlignment = Engine::TextAnchor::UpperLeft;
    auto& fit = covers.AddComponent<FitToLayout>();
    fit.fitWidth = true;
    fit.fitHeight = false;
    scroll.content = &covers.rectTransform();
    group.anchor = &covers;

    // Keeps a reference to the skin but its own copy of the pictures factory, so the skin must
    // outlive the group. Covers come out inactive; Init activates each one once it has its key.
    group.coverTemplate = [&skin, pictures](Engine::SceneObject& anchor) -> NovelCover& {
        NovelCover& cover = BuildNovelCover(anchor, skin, pictures);
        cover.sceneObject().SetActive(false);
        return cover;
    };
    root.SetActive(false);
    return group;
}

}  // namespace folio::Menu::UI
