#pragma once
// The reader scene "Gameplay": one 720 x 1280 canvas whose layers are, back to front, the
// background, the characters, the views, the prompt and the overlay (where the other parts of
// the reader attach), then the coordinator and the chapter controller. The scene's root holds
// the parts so that the code that loaded the scene can find them.
#include <memory>
#include <string>

#include "engine/component.h"
#include "story/controller/controller_seams.h"
#include "story/reader.h"

namespace folio::Engine {
class AudioMixer;
class IAudioBackend;
class Canvas;
class PointerInput;
class Scene;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Loading {
class ResourceLoader;
}
namespace folio::Platform {
class IAssetCatalog;
class IClipboard;
class IScreenKeyboard;
}
namespace folio::Tests {
class TesterStorage;
namespace UI {
class NovelTestMenu;
}
}  // namespace folio::Tests
namespace folio::UI {
class DialogueWindow;
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI
namespace folio::Reader {
class ReaderHandler;
namespace UI {
class CharacterDialogueWindow;
class CharacterLoader;
class AutoAdvance;
class EndOfChapterWindow;
class HistoryWindow;
class InputWindow;
class MenuUI;
class OverlayUI;
class ReadingHistory;
class MainView;
class MessengerView;
class NovelBackShifter;
class PromptUI;
class ReaderUI;
class SelectorWindow;
class TextWindow;
}  // namespace UI
}  // namespace folio::Reader

namespace folio::App {

inline constexpr const char* GAMEPLAY_SCENE = "Gameplay";

struct GameplayOptions {
    const UI::Skin* skin = nullptr;
    Platform::IScreenKeyboard* keyboard = nullptr;
    // The overlay reads the touches, shows the gems and keys counters and posts the end of the
    // chapter's wait; each may be absent. The waits are the program's registry of player waits.
    const Engine::PointerInput* input = nullptr;
    UI::IResourcesPanel* resources = nullptr;
    UI::PlayerWaits* waits = nullptr;
    // The chapter's assets come through a ResourceLoader on this catalog (none: no loader, and
    // the background shows nothing).
    Platform::IAssetCatalog* catalog = nullptr;
    std::string serverUri;
    // The music plays through the mixer's "Music" group on this backend (none: silent).
    const Engine::AudioMixer* mixer = nullptr;
    Engine::IAudioBackend* audio = nullptr;
    // The overlay around the pages (idle hint, reader menu, end-of-chapter window); tools that
    // show bare pages and end with the chapter leave it out.
    bool readerOverlay = true;
    // The testers' overlay records pages here and copies them to the clipboard (none: no
    // tester overlay).
    Tests::TesterStorage* testerStorage = nullptr;
    Platform::IClipboard* clipboard = nullptr;
};

// The reader owned by the scene: it lives and goes with it.
class ReaderHost : public Engine::Component {
public:
    ReaderHost() : Component(Engine::Tick::None) {}
    Reader::Reader reader;
};

// The controller's message dialog on the toolkit's yes/no dialog.
class DialogMessage final : public Reader::IMessageDialog {
public:
    explicit DialogMessage(UI::DialogueWindow& dialog) : dialog_(&dialog) {}
    void Show(std::string text, std::string buttonText, std::function<void()> onClosed) override;

private:
    UI::DialogueWindow* dialog_;
};

class GameplayScene : public Engine::Component {
public:
    GameplayScene() : Component(Engine::Tick::None) {}

    Engine::Canvas* canvas = nullptr;
    Engine::SceneObject* background = nullptr;
    Loading::ResourceLoader* resources = nullptr;
    Reader::UI::NovelBackShifter* backShifter = nullptr;
    Engine::SceneObject* characters = nullptr;
    Engine::SceneObject* views = nullptr;
    Engine::SceneObject* promptLayer = nullptr;
    Engine::SceneObject* overlay = nullptr;
    Reader::Reader* reader = nullptr;
    Reader::UI::ReaderUI* readerUI = nullptr;
    Reader::UI::MainView* mainView = nullptr;
    Reader::UI::TextWindow* textWindow = nullptr;
    Reader::UI::InputWindow* fieldWindow = nullptr;
    Reader::UI::PromptUI* prompt = nullptr;
    Reader::UI::SelectorWindow* selectorWindow = nullptr;
    Reader::UI::MessengerView* messengerView = nullptr;
    UI::DialogueWindow* dialogueWindow = nullptr;
    Reader::UI::CharacterDialogueWindow* dialogueLeft = nullptr;
    Reader::UI::CharacterDialogueWindow* dialogueRight = nullptr;
    Reader::UI::CharacterLoader* characterLoader = nullptr;
    Reader::ReaderHandler* handler = nullptr;
    std::unique_ptr<DialogMessage> versionDialog;
    Reader::UI::OverlayUI* overlayUI = nullptr;
    Reader::UI::MenuUI* readerMenu = nullptr;
    Reader::UI::EndOfChapterWindow* endWindow = nullptr;
    Reader::UI::HistoryWindow* historyWindow = nullptr;
    Reader::UI::ReadingHistory* history = nullptr;
    Reader::UI::AutoAdvance* autoAdvance = nullptr;
    Tests::UI::NovelTestMenu* testMenu = nullptr;
};

// Builds the scene into `scene` (the scene manager's builder calls it).
GameplayScene& BuildGameplay(Engine::Scene& scene, const GameplayOptions& options);
// The parts of a built "Gameplay" scene; null when `scene` is not one.
GameplayScene* FindGameplay(const Engine::Scene& scene);

}  // namespace folio::App
