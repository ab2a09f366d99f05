// The "Gameplay" scene as the scene manager builds it: its layers, parts and wiring.
#include "app/gameplay_scene/gameplay_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "app/gameplay_scene/dialogue_windows.h"

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_manager.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/dialogue_variant.h"
#include "reader_ui/input_window.h"
#include "reader_ui/main_view.h"
#include "reader_ui/messenger_view.h"
#include "reader_ui/selector_window.h"
#include "reader_ui/reader_ui.h"
#include "reader_ui/text_window.h"
#include "story/controller/reader_handler.h"
#include "tester/novel_test_menu.h"
#include "tester/tester_storage.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/unexpected_requests.h"
#include "ui/skin.h"
#include "ui/dialogue_window.h"
#include "user/local.h"

namespace folio::testing {
namespace {

// Loads the scene through the manager rather than calling the builder directly, so registration,
// additive load and lookup by name are covered together. The wiring checks compare pointers: two
// parts that should share a reader or a prompt must hold the same object, not an equal one.
TEST(GameplayScene, LayersBackToFrontAndTheReaderWired) {
    Engine::FrameLoop loop;
    Engine::World world(loop);
    Engine::SceneManager scenes(world, loop);
    scenes.Register(App::GAMEPLAY_SCENE,
                    [](Engine::Scene& scene) { App::BuildGameplay(scene, App::GameplayOptions{}); });
    auto load = scenes.LoadSceneAdditive(App::GAMEPLAY_SCENE);
    // The load is finished by the frame loop, so one tick has to pass before isDone() holds and
    // GetScene can be dereferenced.
    loop.Tick(1.0f / 60.0f);
    ASSERT_TRUE(load->isDone());
    ASSERT_FALSE(load->failed());
    App::GameplayScene* parts = App::FindGameplay(*scenes.GetScene(App::GAMEPLAY_SCENE));
    ASSERT_NE(parts, nullptr);

    const Engine::SceneObject& root = parts->sceneObject();
    std::vector<std::string> layers;
    for (size_t i = 0; i < root.childCount(); ++i) {
        layers.push_back(root.GetChild(i).name());
    }
    // The whole list is compared in child order, so adding, renaming or moving a layer fails here
    // even if every pointer below still matches.
    EXPECT_EQ(layers, (std::vector<std::string>{"Background", "Characters", "Views", "PromptLayer",
                                                "Overlay", "ReaderUI", "ReaderHandler"}));
    EXPECT_EQ(parts->canvas->size().x, 720);
    EXPECT_EQ(parts->canvas->size().y, 1280);
    ASSERT_EQ(parts->readerUI->behaviours.size(), 2u);
    EXPECT_EQ(parts->readerUI->behaviours[0], parts->mainView);
    EXPECT_EQ(parts->readerUI->behaviours[1], parts->messengerView);
    EXPECT_EQ(parts->mainView->selectorWindow, parts->selectorWindow);
    EXPECT_EQ(parts->messengerView->prompt, parts->prompt);
    EXPECT_EQ(parts->readerUI->reader, parts->reader);
    EXPECT_EQ(parts->mainView->textWindow, parts->textWindow);
    EXPECT_EQ(parts->mainView->fieldWindow, parts->fieldWindow);
    EXPECT_EQ(parts->mainView->prompt, parts->prompt);
    EXPECT_EQ(parts->handler->reader, parts->reader);
    EXPECT_EQ(parts->handler->readerUI, parts->readerUI);
    EXPECT_NE(parts->fieldWindow->okButton, nullptr);
    // The scene parts hold this dialog in a smart pointer while the handler keeps a plain one, so
    // the dialog has to stay alive as long as the handler may use it.
    EXPECT_EQ(parts->handler->dialogueWindow, parts->versionDialog.get());
    EXPECT_NE(parts->dialogueWindow, nullptr);
    // Nothing shows until a chapter starts.
    EXPECT_FALSE(parts->readerUI->sceneObject().activeSelf());
    EXPECT_FALSE(parts->handler->sceneObject().activeSelf());
    EXPECT_FALSE(parts->textWindow->sceneObject().activeSelf());
    // A scene that BuildGameplay has not filled gives null, not a failure, so callers have to
    // check the result.
    EXPECT_EQ(App::FindGameplay(world.CreateScene("Other")), nullptr);

    // The controller's message shows on the dialog and reports its closing once.
    int closed = 0;
    parts->versionDialog->Show("Out of date", "Ok", [&closed] { ++closed; });
    EXPECT_TRUE(parts->dialogueWindow->isActive());
    EXPECT_EQ(parts->dialogueWindow->text->text(), "Out of date");
    // Two closings in a row: OnYes reports the first, and the Close after it must find nothing
    // left to report. Without that guard the count would be 2.
    parts->dialogueWindow->OnYes();
    parts->dialogueWindow->Close();
    EXPECT_EQ(closed, 1);
}


TEST(GameplayScene, TheTestersOverlayComesWithATesterRecord) {
    Engine::FrameLoop loop;
    Engine::World world(loop);
    // Declared before the storage that uses its path, so the directory is removed after the
    // storage has been destroyed.
    TempDir data{"folio-gameplay-tester-"};
    Tests::TesterStorage storage{data.path()};
    // The cast gives both entries the same pointer type; a bare nullptr beside &storage would
    // leave the list's type undeducible.
    for (Tests::TesterStorage* given : {static_cast<Tests::TesterStorage*>(nullptr), &storage}) {
        App::GameplayOptions options;
        options.testerStorage = given;
        App::GameplayScene& parts = App::BuildGameplay(world.CreateScene("Gameplay"), options);
        if (given == nullptr) {
            EXPECT_EQ(parts.testMenu, nullptr);
            EXPECT_EQ(parts.handler->testMenu, nullptr);
            // The checks below dereference testMenu, so the pass without a storage has to leave
            // here.
            continue;
        }
        ASSERT_NE(parts.testMenu, nullptr);
        EXPECT_EQ(parts.handler->testMenu, parts.testMenu);
        EXPECT_EQ(parts.testMenu->reader, parts.reader);
        EXPECT_EQ(parts.testMenu->readerHandler, parts.handler);
        EXPECT_TRUE(parts.testMenu->sceneObject().IsDescendantOf(*parts.overlay));
        EXPECT_FALSE(parts.testMenu->sceneObject().activeSelf()) << "hidden until a tester reads";
    }
}

// The texts the scene is built with (labels and templates' price formats) are interface texts:
// in Russian none of them is left in Latin letters, which is how a key without a text shows.
TEST(GameplayScene, EveryTextItIsBuiltWithHasARussianText) {
    UnexpectedRequests requests;  // the built-in texts are enough
    // The builder is not handed this object, so it is created before the scene and lives to the
    // end of the test, for the labels to get their Russian texts.
    Lang::Local local(requests, Lang::LoadTextTables(Lang::BuiltInTextsDirectory()), "ru");
    ASSERT_EQ(local.builtInLanguage(), "ru");
    Engine::FrameLoop loop;
    Engine::World world(loop);
    TempDir data{"folio-gameplay-texts-"};
    Tests::TesterStorage storage{data.path()};
    App::GameplayOptions options;
    // With a storage given, the tester menu is built too and its labels join the check.
    options.testerStorage = &storage;
    App::GameplayScene& parts = App::BuildGameplay(world.CreateScene("Gameplay"), options);

    std::vector<Engine::Label*> labels;
    // The true takes in inactive objects as well. The reader's UI starts hidden, so without it
    // those labels would go unchecked.
    parts.sceneObject().GetComponentsInChildren(labels, true);
    std::vector<std::string> texts;
    for (const Engine::Label* label : labels) {
        texts.push_back(label->text());
    }
    // The answers are made as pages need them; a bought one reads the "Bought" text.
    texts.push_back(App::BuildDialogueVariant(*parts.overlay, UI::Skin{}, 0).priceFormatBought);
    size_t checked = 0;
    for (const std::string& text : texts) {
        // Cyrillic letters in UTF-8 are made of bytes from 0x80 up, which isalpha rejects in the
        // "C" locale, so an ASCII letter is what trips this. The cast matters because a negative
        // char passed to isalpha is undefined behaviour.
        const bool latin = std::any_of(text.begin(), text.end(), [](char c) {
            return std::isalpha(static_cast<unsigned char>(c)) != 0;
        });
        // Adds 1 for a text with content and 0 for an empty one; empty texts pass the Latin check
        // without proving anything.
        checked += !text.empty();
        EXPECT_FALSE(latin) << "\"" << text << "\" has no Russian text";
    }
    // Keeps the test from passing on an empty or nearly empty list: at least 11 texts must have
    // had content.
    EXPECT_GT(checked, 10u);
}

}  // namespace
}  // namespace folio::testing
