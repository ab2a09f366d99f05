#pragma once
// The testers' list of named server-side saves of one novel, opened from the novel window:
// create a save of the current state (named by the local date and time), load one (the server
// restores the progress, the device its page record) or delete one.
//
// A list answer that repeats a name keeps the first entry (with a warning); a created save
// whose name is already listed replaces that entry. A request that ends in a server error
// leaves the window non-interactive until it is closed (the close button stays usable).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "platform/device/date_format.h"
#include "server/novel_request.h"
#include "server/testing_request.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class RectTransform;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Server {
class IRequestSender;
}
namespace folio::UI {
class DialogueWindow;
class PlayerWaits;
class Skin;
}  // namespace folio::UI

namespace folio::Tests {
class TesterStorage;
}

namespace folio::Tests::UI {

class NovelSavesListWindow : public folio::UI::InteractableWindowBase {
public:
    using SaveInfo = Server::TestingRequest::SaveInfo;
    // The menu's record of a novel, or null when it has none.
    using NovelLookup = std::function<const Server::NovelInfo*(const std::string& novel)>;
    // One list button labelled with the save's name.
    using ButtonTemplate = std::function<Engine::Button&(Engine::SceneObject& anchor, const std::string& name)>;

    static constexpr const char* SCREEN = "test_saves";

    // Set in the scene.
    Server::IRequestSender* requests = nullptr;
    Engine::Button* closeBtn = nullptr;
    NovelLookup novelList;
    folio::UI::DialogueWindow* saveInfoWindow = nullptr;
    Engine::Button* createBtn = nullptr;
    ButtonTemplate btnPrefab;
    Engine::SceneObject* btnsAnchor = nullptr;
    TesterStorage* storage = nullptr;
    const Clock* clock = &Clock::System();
    Platform::DateFormatOptions dates;
    folio::UI::PlayerWaits* waits = nullptr;

    std::map<std::string, SaveInfo> saves;
    std::map<std::string, Engine::SceneObject*> buttons;
    std::string novel;

    // Connects the buttons (the builder calls it once the fields are set).
    void Init();
    void Show(const std::string& novelKey);
    void OnShow() override;
    void Hide(bool forceHide) override;
    using InteractableWindowBase::Hide;
    void Create();
    // The name a save made now gets: the local date and time, with " (2)", " (3)", ... when
    // the window already holds that name.
    std::string NewSaveName() const;
    // The server's answers: the list (a repeated name keeps its first entry), and a save just
    // made (it replaces an entry of the same name).
    void OnList(const std::vector<SaveInfo>& list);
    void OnCreated(const SaveInfo& save);

protected:
    void OnDestroy() override;

private:
    void AddButton(const std::string& name);
    void Place();
    void OnSaveClicked(const std::string& name);
    void Load(const std::string& name);
    void Remove(const std::string& name);
    void ClearList();
    void PostWait();
    std::weak_ptr<const void> Alive() const { return LivenessToken(); }
    std::vector<std::string> order_;
};

// Builds the window (hidden) under `parent` (a canvas). The dialog is the menu's yes/no dialog.
NovelSavesListWindow& BuildNovelSavesListWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin);

}  // namespace folio::Tests::UI
