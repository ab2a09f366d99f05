/*
 * Builds the whole novels menu under a parent object and returns its component, with the view left
 * inactive. It lays out a scrolling column below a top bar, then adds a novel window and a dialog
 * over it. The services in the options are handed on to the menu, the last-novel block and the
 * novel window. Groups of novels are not built here: the menu receives a function that makes one
 * under a given anchor.
 */
#include "menu/build_novels_menu.h"

#include "engine/audio.h"
#include "engine/image.h"
#include "engine/layout_element.h"
#include "engine/layout_group.h"
#include "engine/scene_object.h"
#include "engine/scroll_rect.h"
#include "loading/novel_loader.h"
#include "menu/last_novel.h"
#include "menu/layout_fit.h"
#include "menu/novel_list.h"
#include "menu/novel_window.h"
#include "menu/novels_group.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/layout_components.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using namespace folio::UI::Build;

NovelsMenu& BuildNovelsMenu(Engine::SceneObject& parent, const NovelsMenuOptions& options) {
    // Static because the group function below keeps a reference to the skin and runs after this
    // call has returned. A skin given in the options must likewise outlive the menu.
    static const folio::UI::Skin plainSkin;
    const folio::UI::Skin& skin = options.skin != nullptr ? *options.skin : plainSkin;

    Engine::SceneObject& view = Stretch(parent, "NovelsMenu");
    Paint(view, Theme::SCREEN).raycastTarget = true;
    auto& menu = view.AddComponent<NovelsMenu>();
    menu.menuView = &view;
    menu.novelList = options.novelList;
    menu.shutter = options.shutter;
    menu.user = options.user;
    menu.resPanel = options.resourcesPanel;
    menu.analytics = options.analytics;
    menu.sounds = options.sounds;
    menu.waits = options.waits;
    auto& music = view.AddComponent<Engine::AudioSource>();
    music.mixer = options.mixer;
    music.outputGroup = options.musicGroup;
    music.backend = options.audio;
    music.loop = true;
    menu.bgSource = &music;

    // One vertical scroll under the top bar (where the resource panel sits) and inside the
    // safe area: banner, groups, footer.
    Engine::SceneObject& safe = Stretch(view, "SafeArea");
    safe.AddComponent<folio::UI::SafeAreaPadding>();
    Engine::SceneObject& scrollView = Stretch(safe, "Scroll", {0, 0, MENU_TOP_BAR, 0});
    // Fully transparent, yet a raycast target, so a drag that starts in a gap between items still
    // reaches the scroll.
    Paint(scrollView, {0, 0, 0, 0}).raycastTarget = true;
    auto& scroll = scrollView.AddComponent<Engine::ScrollRect>();
    scroll.vertical = true;
    scroll.horizontal = false;
    // Spans the scroll's width and hangs from its top edge; with the pivot at the top, added
    // height extends downwards.
    Engine::SceneObject& content = Anchor(scrollView, "Content", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
    auto& layout = content.AddComponent<Engine::VerticalLayoutGroup>();
    layout.padding = {Theme::SPACING + 8, Theme::SPACING + 8, Theme::SPACING, Theme::SPACING + 8};
    layout.SetSpacing(Theme::SPACING + 8);
    layout.childControlWidth = true;
    layout.childForceExpandWidth = true;
    layout.childControlHeight = true;
    content.AddComponent<FitToLayout>();
    scroll.content = &content.rectTransform();
    menu.scroll = &scroll;
    // Groups go into the same column as the last novel and the footer, so one layout spaces them
    // all.
    menu.groupsAnchor = &content;

    // The top bar takes the presses over it: what scrolled under it is out of sight.
    Paint(Anchor(safe, "TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, MENU_TOP_BAR}), {0, 0, 0, 0}).raycastTarget = true;

    menu.last = &BuildLastNovel(content, skin, options.pictures);
    menu.last->novelList = options.novelList;

    Engine::SceneObject& footer = Anchor(content, "Footer", {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 0});
    footer.AddComponent<Engine::LayoutElement>().preferredWidth = 0;
    auto& footerLayout = footer.AddComponent<Engine::VerticalLayoutGroup>();
    footerLayout.childControlWidth = true;
    footerLayout.childForceExpandWidth = true;
    footerLayout.childControlHeight = true;
    menu.footer = &footer;

    // The side margins take the presses over them too: covers scrolled sideways out of a row's
    // sight pass under them. Children of the scroll, so a drag there still scrolls the menu.
    const float margin = layout.padding.left;
    // Each strip is as wide as the column's left padding and, through its pivot, lies inside its
    // edge. The right padding has the same value now; if the two ever differ, the right strip
    // needs its own width.
    Paint(Anchor(scrollView, "LeftEdge", {0, 0}, {0, 1}, {0, 0.5f}, {}, {margin, 0}), {0, 0, 0, 0}).raycastTarget = true;
    Paint(Anchor(scrollView, "RightEdge", {1, 0}, {1, 1}, {1, 0.5f}, {}, {margin, 0}), {0, 0, 0, 0}).raycastTarget = true;

    // Pictures are copied into the function, so it does not depend on the options object still
    // existing.
    menu.groupTemplate = [&skin, pictures = options.pictures](Engine::SceneObject& anchor) -> NovelsGroup& {
        return BuildNovelsGroup(anchor, skin, pictures);
    };

    NovelWindow& window = BuildNovelWindow(view, skin);
    window.novelList = options.novelList;
    window.user = options.user;
    window.requests = options.requests;
    window.resourcesPanel = options.resourcesPanel;
    window.pictures = options.pictures;
    window.waits = options.waits;
    if (options.novelLoader != nullptr) {
        // Captures the loader pointer itself, not the options; the loader must live as long as the
        // window can call this. Without a loader, prepareLoad is left as the window was built.
        window.prepareLoad = [loader = options.novelLoader](const Server::NovelInfo& info) {
            loader->PrepareLoad(info);
        };
    }
    // Dialogs go over the window.
    window.confirmWindow = &folio::UI::BuildDialogueWindow(view, skin);
    // One dialog serves for both questions and messages, so the two can't be on screen side by
    // side.
    window.messageWindow = window.confirmWindow;
    menu.novelWindow = &window;

    // Switched off once everything is connected; the menu stays out of sight until its view is
    // activated.
    view.SetActive(false);
    return menu;
}

}  // namespace folio::Menu::UI
