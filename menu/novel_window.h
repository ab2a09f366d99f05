#pragma once
// The novel window: the selected novel's title and loading picture, the chapter the player is
// at with its description, and a button to start or continue it. A chapter that needs a key
// takes one (the key flies from the keys icon to the button first); without a key the player
// is told when the next one comes. A restart panel resets the whole novel or the current
// chapter on the server after a confirmation; testers also get their saved states.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/event.h"
#include "menu/picture_slot.h"
#include "server/novel_request.h"
#include "ui/url_picture.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class Image;
class Label;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Server {
class IRequestSender;
}
namespace folio::UI {
class DialogueWindow;
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI
namespace folio::User {
class UserStorage;
}

namespace folio::Menu::UI {

class NovelList;

class NovelWindow : public folio::UI::InteractableWindowBase {
public:
    // How long the key flies to the button, and the restart panel's open and close times.
    static constexpr float KEY_FLY_TIME = 0.25f;
    static constexpr float RESTART_OPEN_TIME = 0.2f;
    static constexpr float RESTART_CLOSE_TIME = 0.1f;

    // Set by the builder or the scene set-up. Each may be null but `novelList`.
    folio::UI::IResourcesPanel* resourcesPanel = nullptr;
    User::UserStorage* user = nullptr;
    Server::IRequestSender* requests = nullptr;
    // Starts the novel load (the novel loader's PrepareLoad).
    std::function<void(const Server::NovelInfo&)> prepareLoad;
    NovelList* novelList = nullptr;
    // The yes/no dialog for the resets; the message dialog for a missing key.
    folio::UI::DialogueWindow* confirmWindow = nullptr;
    folio::UI::DialogueWindow* messageWindow = nullptr;
    // The tester's saved states of a novel; the saves button shows only with it, for testers.
    std::function<void(const std::string& key)> savesWindow;
    // Testers' visited-page records (cleared with the resets).
    std::function<void(const std::string& key)> clearNovelPaths;
    std::function<void(const std::string& key, int32_t chapter)> clearChapterPath;
    folio::UI::UrlPictureFactory pictures;
    // While usable the window waits on it as the screen "novel" with its novel and chapter;
    // controls[0] starts the chapter (closes the window for a completed novel), then close.
    folio::UI::PlayerWaits* waits = nullptr;
    static constexpr const char* SCREEN_NAME = "novel";

    Engine::Button* closeBtn = nullptr;
    Engine::Button* continueBtn = nullptr;
    Engine::Button* restartVarsBtn = nullptr;
    Engine::Button* restartFullBtn = nullptr;
    Engine::Button* restartChapterBtn = nullptr;
    Engine::Button* savesBtn = nullptr;
    Engine::Label* title = nullptr;
    Engine::Label* description = nullptr;
    Engine::Label* chapterText = nullptr;
    Engine::Label* continueText = nullptr;
    Engine::Image* coverImage = nullptr;
    // The key mark on the continue button, where the flying key lands.
    Engine::SceneObject* continueKey = nullptr;
    Engine::Image* restartVarsImage = nullptr;
    Engine::SceneObject* restartObj = nullptr;
    std::unique_ptr<Animation::ToggleState> restartState;
    // Where the rewarded key advertisement's button goes (ADS_KEY_HEIGHT high, the content's
    // width); empty without it.
    Engine::SceneObject* adsKeySlot = nullptr;
    static constexpr float ADS_KEY_HEIGHT = 72;
    // The key that flies when no resource panel does it.
    Engine::SceneObject* flyingKey = nullptr;
    // Labels showing a fixed interface text (by key), translated again at every opening.
    std::vector<std::pair<Engine::Label*, std::string>> fixedTexts;

    // Connects the buttons (the builder calls it once the fields are set).
    void Init();

    // Opens the window for the catalog's novel `key`; nothing when the catalog lacks it.
    void Show(const std::string& key);
    // Refreshes from a record of the shown novel; records of other novels are ignored.
    void ShowInfo(const Server::NovelInfo& record);
    void Hide(bool forceHide) override;
    using InteractableWindowBase::Hide;
    // The close button: hides when the window is shown.
    void CloseWindow();

    void OnContinue();
    void OnRestartVars();
    void OnRestartFull();
    void OnRestartChapter();
    void ShowSaves();

    const std::optional<Server::NovelInfo>& info() const { return info_; }
    const folio::UI::IUrlPicture* texture() const { return texture_.picture(); }
    bool restartOpen() const;

    // The text of the message shown when a chapter needs a key and none is left.
    static std::string NoKeyMessage(int64_t secondsToNextKey);

    void OnShow() override;

protected:
    void OnInitAnimations() override;
    void OnHide() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void HideAndStart();
    void FlyKey(std::function<void()> onLanded);
    void SetRestartOpen(bool open);
    void AskReset(bool full);
    void Unsubscribe();
    void PostWait();
    std::string shownKey() const { return info_ ? info_->key.value_or("") : std::string(); }

    std::optional<Server::NovelInfo> info_;
    PictureSlot texture_;
    EventHandle updateHandle_ = 0;
    std::weak_ptr<const void> listAlive_;
    bool panelPushed_ = false;
    bool shown_ = false;
    // Changes with every Show, so late pictures and answers for an earlier one are dropped.
    uint64_t generation_ = 0;
};

// Builds the window under `parent` (a canvas), hidden. The caller sets the services.
NovelWindow& BuildNovelWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin);

}  // namespace folio::Menu::UI
