/*
 * Builds the gallery's pages by name, each as a root canvas of its own in the given scene.
 * BuildPage picks the branch for the name; apart from the widget page, each one starts from
 * Backdrop, adds a single piece of interface and shows it. The returned Page carries a ready test
 * for the caller to poll and shared pointers that keep the page's helpers alive. IsPage and
 * AddPageButtons both read the PAGES list, so a name added there needs a branch in BuildPage too,
 * or it shows the shutter.
 */
#include "tools/gallery/gallery_pages.h"

#include <algorithm>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/layout_group.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "platform/sdl/texture.h"
#include "services/wait_for_response.h"
#include "tools/gallery/gallery_scene.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/error_window.h"
#include "ui/shutter.h"
#include "ui/wait_for_response_panel.h"
#include "user/local.h"

namespace folio::Gallery {
namespace {

using namespace UI::Build;
namespace Theme = UI::Theme;

// A wait that never ends, with the channel's text.
class EndlessWait final : public Server::IWaitHandle {
public:
    bool NeedToWait() override { return true; }
    std::optional<std::string> text() const override { return "Waiting for connection"; }
};

// A canvas with the skin's background, as the application's screens have behind their windows.
Page Backdrop(Engine::Scene& scene, const UI::Skin& skin, const char* name) {
    Page page;
    Engine::SceneObject& root = scene.CreateObject(name);
    root.AddComponent<Engine::CanvasScaler>();
    page.canvas = &root.AddComponent<Engine::Canvas>();
    page.root = &root;
    Engine::Image& back = Paint(Stretch(root, "Background"), Theme::SCREEN);
    SetSkinSprite(back, skin, UI::SkinSprites::SHUTTER_BACKGROUND, Theme::SCREEN);
    back.preserveAspect = true;
    back.envelopeAspect = true;
    Write(Place(root, "Heading", 40, 80, 640, 80), "Folio", Theme::FONT_HEADLINE, Engine::TextAnchor::MiddleCenter,
          Theme::TEXT_ON_DARK);
    return page;
}

// The returned test holds a reference to the window and must not be called after the window is
// gone. A page counts as shown when its window is active and the animation has stopped; a window
// without an animated object never does.
std::function<bool()> Shown(const UI::WindowBase& window) {
    return [&window] { return window.isActive() && window.windowAO != nullptr && !window.windowAO->isPlaying(); };
}

}  // namespace

// The match is exact, including case.
bool IsPage(std::string_view name) {
    return std::find(std::begin(PAGES), std::end(PAGES), name) != std::end(PAGES);
}

// The skin must be set for every page, as it is dereferenced before the name is looked at; the
// textures are needed only by the widget page. An unknown name is not refused, so check it with
// IsPage first.
Page BuildPage(std::string_view name, Engine::Scene& scene, const PageServices& services) {
    const UI::Skin& skin = *services.skin;
    using Lang::Local;
    if (name == "widgets") {
        std::shared_ptr<GalleryScene> gallery = BuildGallery(scene, *services.textures);
        Page page;
        page.root = gallery->root;
        page.canvas = gallery->canvas;
        // Ready at once, because this page's window breathes without end and has no finished state
        // to wait for.
        page.ready = [] { return true; };
        // The button and input handlers point into this object, so it has to live as long as the
        // page's widgets.
        page.keep.push_back(gallery);
        return page;
    }
    if (name == "dialog") {
        Page page = Backdrop(scene, skin, "DialogPage");
        UI::DialogueWindow& dialog = UI::BuildDialogueWindow(*page.root, skin);
        // The answer is ignored: the page only displays the dialog.
        dialog.Show(Local::Tr("Continue"), Local::Tr("Are you sure you want to reset the chapter?"), Local::Tr("Yes"),
                    Local::Tr("No"), [](UI::DialogueWindow::Result) {});
        page.ready = Shown(dialog);
        return page;
    }
    if (name == "error") {
        Page page = Backdrop(scene, skin, "ErrorPage");
        UI::ErrorWindow& window =
            UI::BuildErrorWindow(*page.root, skin, UI::ErrorWindow::Services{services.clipboard, services.urls, nullptr, {}});
        window.Show(Server::ErrorType::Server, UI::ErrorWindow::DataType::Clipboard,
                    "Server error 500\nUser: 7\nVersion: 0.1.0");
        page.ready = Shown(window);
        return page;
    }
    if (name == "wait" || name == "wait-mini") {
        Page page = Backdrop(scene, skin, "WaitPage");
        Write(Place(*page.root, "Body", 60, 220, 360, 400),
              "The story goes on here while the indicator waits for the server.", Theme::FONT_BODY,
              Engine::TextAnchor::UpperLeft, Theme::TEXT_ON_DARK);
        auto handle = std::make_shared<EndlessWait>();
        auto& indicator = page.root->CreateChild("WaitForResponse").AddComponent<Common::WaitForResponse>();
        // This flag is the only difference between the two wait pages.
        indicator.dontDisturbFlag = name == "wait-mini";
        indicator.AddHandle(handle);
        UI::WaitForResponsePanel& panel = UI::BuildWaitForResponsePanel(*page.root, skin, indicator);
        Engine::CanvasGroup* group = panel.sceneObject().GetComponent<Engine::CanvasGroup>();
        // Both conditions are needed: the panel may be marked as showing while its group is still
        // fading in.
        page.ready = [&panel, group] { return panel.panelShowed && group->alpha() >= 1; };
        page.keep.push_back(handle);
        return page;
    }
    // Reached for "shutter" and for any name that matched no branch above.
    Page page = Backdrop(scene, skin, "ShutterPage");
    UI::Shutter& shutter = UI::BuildShutter(*page.root, skin, nullptr);
    shutter.Close(Local::Tr("Loading tip choices"), true);
    shutter.SetProgress(0.42f);
    page.ready = [&shutter] { return shutter.isClosed(); };
    return page;
}

void AddPageButtons(Engine::SceneObject& root, const UI::Skin& skin, std::function<void(std::string)> open) {
    constexpr float HEIGHT = 64;
    Engine::SceneObject& bar = Anchor(root, "Pages", {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {-16, HEIGHT});
    auto& row = bar.AddComponent<Engine::HorizontalLayoutGroup>();
    row.SetSpacing(6);
    row.childAlignment = Engine::TextAnchor::MiddleCenter;
    // Shares the bar's width equally: 720 less the 16 of side space and five gaps of 6 leaves 674,
    // so six pages get about 112.3 each. The 16 and the 6 repeat the bar's size and the row's
    // spacing above and must change with them.
    const float width = (720 - 16 - 6 * (std::size(PAGES) - 1)) / static_cast<float>(std::size(PAGES));
    for (std::string_view name : PAGES) {
        ButtonParts b = Button(Place(bar, std::string(name), 0, 0, width, HEIGHT), skin, name);
        b.label->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
        // Each handler owns a copy of the callback and of the name, since both parameters and loop
        // variable are gone by the time of a click.
        b.button->onClick.Add([open, page = std::string(name)] { open(page); });
    }
}

}  // namespace folio::Gallery
