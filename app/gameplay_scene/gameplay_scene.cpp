/*
 * Assembles the reading scene under one root object and connects its parts by plain pointers kept
 * in the GameplayScene component. BuildGameplay creates the layers and basic windows first, then
 * the coordinator, the reader and the chapter handler, and only then joins the overlay to them.
 * The two helpers come last because they read pointers set earlier and append to lists that
 * BuildGameplay has first assigned. Missing options leave null pointers or skip a part, so one
 * builder serves both the full reader and barer tools.
 */
#include "app/gameplay_scene/gameplay_scene.h"

#include "app/gameplay_scene/dialogue_windows.h"
#include "app/gameplay_scene/overlay_windows.h"
#include "app/gameplay_scene/reader_windows.h"
#include "app/gameplay_scene/messenger_builder.h"
#include "app/gameplay_scene/selector_builder.h"
#include "engine/canvas.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "loading/resource_loader.h"
#include "reader_ui/background_scene.h"
#include "reader_ui/character_dialogue_window.h"
#include "reader_ui/character_loader.h"
#include "reader_ui/novel_back_effect.h"
#include "reader_ui/novel_back_shifter.h"
#include "reader_ui/novel_back_ui.h"
#include "reader_ui/input_window.h"
#include "reader_ui/main_view.h"
#include "reader_ui/overlay/auto_advance.h"
#include "reader_ui/overlay/end_of_chapter_window.h"
#include "reader_ui/overlay/overlay_ui.h"
#include "reader_ui/overlay/reading_history.h"
#include "tester/novel_test_menu.h"
#include "ui/toast.h"
#include "reader_ui/prompt_ui.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/messenger_variants.h"
#include "reader_ui/messenger_view.h"
#include "reader_ui/selector_window.h"
#include "reader_ui/sound_transition.h"
#include "reader_ui/text_window.h"
#include "story/controller/reader_handler.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/skin.h"
#include "ui/theme.h"
#include "user/user_storage.h"

namespace folio::App {

// Drops the dialog's result, so whichever way it reports closing leads to the same callback; an
// empty callback is allowed.
void DialogMessage::Show(std::string text, std::string buttonText, std::function<void()> onClosed) {
    dialog_->Show(text, buttonText, [onClosed = std::move(onClosed)](UI::DialogueWindow::Result) {
        if (onClosed) {
            onClosed();
        }
    });
}

namespace {

// The two dialogue windows and the loader of their figures, which hands the scene's reader to
// the figures' emotion parts.
void AddDialogueWindows(GameplayScene& parts, Engine::SceneObject& mainViewObject, const UI::Skin& skin,
                        UI::IResourcesPanel* panel) {
    // The loader is created even without resources, but the windows get it only when there are
    // some. The reader, resources, handler, shifter and autoAdvance pointers must be set before
    // this runs, as they are copied or used here.
    parts.characterLoader = &parts.characters->AddComponent<Reader::UI::CharacterLoader>();
    parts.characterLoader->reader = parts.reader;
    parts.characterLoader->resources = parts.resources;
    Reader::ReaderHandler* handler = parts.handler;
    for (bool left : {true, false}) {
        Reader::UI::CharacterDialogueWindow& window =
            BuildDialogueWindow(mainViewObject, *parts.characters, skin, left);
        // Without the chapter's assets the dialogues show no figures.
        if (parts.resources != nullptr) {
            window.resources = parts.characterLoader;
        }
        window.shifter = parts.backShifter;
        window.findResourcesPanel = [panel] { return panel; };
        // The user is looked up at each call and not at build time, so the window follows
        // whichever user the handler has then, and gets null while there is none.
        window.findGems = [handler]() -> User::IUserResource* {
            return handler->user() != nullptr ? &handler->user()->gems() : nullptr;
        };
        (left ? parts.dialogueLeft : parts.dialogueRight) = &window;
    }
    parts.mainView->dialogueLeftWindow = parts.dialogueLeft;
    parts.mainView->dialogueRightWindow = parts.dialogueRight;
    // Appended to the list that BuildGameplay started with the text window; an append made before
    // that assignment would be lost.
    parts.autoAdvance->windows.push_back(parts.dialogueLeft);
    parts.autoAdvance->windows.push_back(parts.dialogueRight);
}

// The selector window of the main view, and the messenger view beside it.
void AddChoiceViews(GameplayScene& parts, Engine::SceneObject& mainViewObject, const UI::Skin& skin,
                    UI::IResourcesPanel* panel) {
    Reader::ReaderHandler* handler = parts.handler;
    auto gems = [handler]() -> User::IUserResource* {
        return handler->user() != nullptr ? &handler->user()->gems() : nullptr;
    };
    // Takes the loader made by AddDialogueWindows, so that helper has to run first; without
    // resources the selector gets null, as the dialogue windows do.
    parts.selectorWindow = &BuildSelectorWindow(mainViewObject, *parts.overlay, skin,
                                                parts.resources != nullptr ? parts.characterLoader : nullptr);
    parts.selectorWindow->findResourcesPanel = [panel] { return panel; };
    parts.selectorWindow->findGems = gems;
    parts.mainView->selectorWindow = parts.selectorWindow;

    // The auto& return type matters: plain deduction would drop the reference and try to return
    // the answer component by value. The messenger thus shows the same answer buttons as the
    // dialogue windows.
    parts.messengerView = &BuildMessengerView(*parts.views, skin, [&skin](Engine::SceneObject& column, int index) -> auto& {
        return BuildDialogueVariant(column, skin, index);
    });
    parts.messengerView->prompt = parts.prompt;
    parts.messengerView->variantsView->findResourcesPanel = [panel] { return panel; };
    parts.messengerView->variantsView->findGems = gems;
    // Joins the main view already in the list, so the coordinator drives both.
    parts.readerUI->behaviours.push_back(parts.messengerView);
    parts.autoAdvance->windows.push_back(parts.messengerView);
}

}  // namespace

GameplayScene& BuildGameplay(Engine::Scene& scene, const GameplayOptions& options) {
    // Static because the skin is kept by address beyond this call, for one in the messenger's
    // bubble template. A skin passed in the options must likewise outlive the scene.
    static const UI::Skin plainSkin;
    const UI::Skin& skin = options.skin != nullptr ? *options.skin : plainSkin;

    Engine::SceneObject& root = scene.CreateObject("Gameplay");
    root.AddComponent<Engine::CanvasScaler>();
    // Sits on the root object itself, which is where FindGameplay looks for it.
    auto& parts = root.AddComponent<GameplayScene>();
    parts.canvas = &root.AddComponent<Engine::Canvas>();

    parts.background = &UI::Build::Stretch(root, "Background");
    UI::Build::Paint(*parts.background, UI::Theme::SCREEN);
    // Without a catalog parts.resources stays null, and that null is what the background, the
    // character loader and the handler receive below.
    if (options.catalog != nullptr) {
        parts.resources = &root.AddComponent<Loading::ResourceLoader>(*options.catalog, options.serverUri);
    }
    const Reader::UI::BackgroundParts back =
        Reader::UI::BuildBackground(*parts.background, {parts.resources, options.mixer, options.audio});
    parts.backShifter = back.shifter;
    // These layers are made in their back-to-front order; moving a line here changes what covers
    // what.
    parts.characters = &UI::Build::Stretch(root, "Characters");
    parts.views = &UI::Build::Stretch(root, "Views");
    parts.promptLayer = &UI::Build::Stretch(root, "PromptLayer");
    parts.overlay = &UI::Build::Stretch(root, "Overlay");

    Engine::SceneObject& mainViewObject = UI::Build::Stretch(*parts.views, "MainView");
    parts.textWindow = &BuildTextWindow(mainViewObject, skin);
    parts.fieldWindow = &BuildInputWindow(mainViewObject, skin);
    parts.fieldWindow->keyboard = options.keyboard;
    parts.prompt = &BuildPromptUI(*parts.promptLayer, skin);
    parts.mainView = &mainViewObject.AddComponent<Reader::UI::MainView>();
    parts.mainView->textWindow = parts.textWindow;
    parts.mainView->fieldWindow = parts.fieldWindow;
    parts.mainView->prompt = parts.prompt;
    // Built now for its place in the layer, but connected further down, once the handler and
    // coordinator it points to exist.
    const OverlayParts overlay = BuildOverlay(*parts.overlay, skin);
    parts.dialogueWindow = &UI::BuildDialogueWindow(*parts.overlay, skin);
    // The scene component owns this adapter; the handler only gets a raw pointer to it.
    parts.versionDialog = std::make_unique<DialogMessage>(*parts.dialogueWindow);

    Engine::SceneObject& coordinator = root.CreateChild("ReaderUI");
    parts.readerUI = &coordinator.AddComponent<Reader::UI::ReaderUI>();
    parts.readerUI->waits = options.waits;
    // The coordinator and the controller below are switched off before their components are wired,
    // and nothing in this function switches them on again.
    coordinator.SetActive(false);

    Engine::SceneObject& controller = root.CreateChild("ReaderHandler");
    controller.SetActive(false);
    // The reader is a member of the host component, so this pointer and its copies hold only as
    // long as the controller object lives.
    parts.reader = &controller.AddComponent<ReaderHost>().reader;
    parts.readerUI->reader = parts.reader;
    parts.readerUI->backUI = back.backUI;
    parts.readerUI->backEffect = back.backEffect;
    parts.readerUI->sound = back.sound;
    // Assigns the whole list, so it must come before AddChoiceViews appends the messenger view.
    parts.readerUI->behaviours = {parts.mainView};
    parts.handler = &controller.AddComponent<Reader::ReaderHandler>();
    parts.handler->reader = parts.reader;
    parts.handler->readerUI = parts.readerUI;
    parts.handler->resources = parts.resources;
    parts.handler->dialogueWindow = parts.versionDialog.get();

    parts.overlayUI = overlay.overlay;
    parts.readerMenu = overlay.menu;
    parts.endWindow = overlay.endWindow;
    parts.historyWindow = overlay.historyWindow;
    parts.history = overlay.history;
    parts.autoAdvance = overlay.autoAdvance;
    parts.overlayUI->readerHandler = parts.handler;
    parts.overlayUI->readerUI = parts.readerUI;
    parts.overlayUI->input = options.input;
    parts.overlayUI->resources = options.resources;
    parts.endWindow->waits = options.waits;
    parts.history->readerUI = parts.readerUI;
    // Also an assignment that starts the list; the two dialogue windows and the messenger view are
    // appended by the helpers, giving four entries in all.
    parts.autoAdvance->windows = {parts.textWindow};
    // A reader without the overlay still has it built and wired, only inactive, so the pointers
    // used below, such as autoAdvance, are valid in both cases.
    parts.overlayUI->sceneObject().SetActive(options.readerOverlay);
    AddDialogueWindows(parts, mainViewObject, skin, options.resources);
    // Without tester storage the scene has no test menu or toast, and this function leaves the
    // handler's testMenu alone.
    if (options.testerStorage != nullptr) {
        // The controller shows it for testers only.
        parts.testMenu = &Tests::UI::BuildNovelTestMenu(*parts.overlay, skin);
        parts.testMenu->reader = parts.reader;
        parts.testMenu->readerHandler = parts.handler;
        parts.testMenu->storage = options.testerStorage;
        parts.testMenu->clipboard = options.clipboard;
        parts.testMenu->toast = &UI::BuildToast(*parts.overlay, skin);
        parts.handler->testMenu = parts.testMenu;
    }
    AddChoiceViews(parts, mainViewObject, skin, options.resources);
    return parts;
}

GameplayScene* FindGameplay(const Engine::Scene& scene) {
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        // Looking at root objects is enough, since BuildGameplay puts the component on the object
        // it creates at the top of the scene; the first match wins.
        if (auto* parts = scene.GetRoot(i).GetComponent<GameplayScene>()) {
            return parts;
        }
    }
    return nullptr;
}

}  // namespace folio::App
