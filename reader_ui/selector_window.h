#pragma once
// The window of selector pages: the page's variants as pictures the player browses with left
// and right buttons. Common variants ("V") form one set without tabs; special ones form one tab
// per type. In each tab the player picks one picture (a priced one costs gems the first time);
// when every tab has a pick, the picks are used together and confirmed with a yes/no question,
// and "Yes" closes the window, which ends the page.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reader_ui/reader_ui.h"
#include "ui/dialogue_window.h"
#include "ui/player_waits.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Animator;
class Button;
class CanvasGroup;
class Label;
class ObjectTemplate;
class SceneObject;
class Toggle;
}  // namespace folio::Engine
namespace folio::UI {
class IResourcesPanel;
class PaidTextButton;
}  // namespace folio::UI
namespace folio::User {
class IUserResource;
}

namespace folio::Reader::UI {

class IResourceInstantiateProvider;
class SelectorVariant;

using AcceptVariantCallback =
    std::function<void(int32_t key, ReaderUI::OnUseVariantResult onResult)>;
using VariantChoices = std::vector<VariantChoice>;

class SelectorWindow : public folio::UI::InteractableWindowBase {
public:
    static constexpr std::string_view COMMON_TYPE = "V";
    static constexpr std::string_view SHOW_TYPE = "ShowType";
    static constexpr float GEM_FLY_TIME = 0.25f;

    struct ImageVariant {
        int32_t key = 0;
        std::string title;
        std::string text;
        std::string image;
        int32_t price = 0;
        bool isBought = false;
        SelectorVariant* instance = nullptr;
    };

    // One tab; type, toggle and animKey are set in the scene.
    class TypeIcon {
    public:
        std::string type;
        Engine::Toggle* toggle = nullptr;
        int32_t animKey = 0;
        std::function<void(const std::string&)> onSelect;
        Engine::Animator* animator = nullptr;

        void Reset(bool enabled);
        void SetActive(bool active);

    private:
        EventHandle listener_ = 0;
    };

    // Collects the results of several use requests and reports once, after all of them and
    // the Listen call, whatever their order.
    class VariantsCollector {
    public:
        explicit VariantsCollector(int32_t expected) : count(expected) {}
        int32_t count;
        bool hasInvalid = false;
        std::function<void(bool)> onResult;
        void OnResult(UseVariantResult result);
        void Listen(std::function<void(bool)> callback);

    private:
        void Step();
    };

    // Set in the scene.
    IResourceInstantiateProvider* resources = nullptr;
    folio::UI::DialogueWindow* confirmWindow = nullptr;
    Engine::Animator* anchorAnimator = nullptr;
    folio::UI::PaidTextButton* selectBtn = nullptr;
    Engine::CanvasGroup* tabsAnchor = nullptr;
    std::vector<TypeIcon> tabs;
    Engine::Button* leftBtn = nullptr;
    Engine::Button* rightBtn = nullptr;
    const Engine::ObjectTemplate* variantTemplate = nullptr;
    Engine::SceneObject* variantsAnchor = nullptr;
    // Shows the title of the picture on screen (a variant without a picture shows only it).
    Engine::Label* caption = nullptr;
    // Shows the page's title where the tab strip would be, on pages without tabs.
    Engine::Label* title = nullptr;
    // The scene's gems and keys panel, looked up at every Show; none: no gem flies.
    std::function<folio::UI::IResourcesPanel*()> findResourcesPanel;
    // The player's gems, to tell which pictures the player can pay for; none: all of them.
    std::function<User::IUserResource*()> findGems;

    // Connects the buttons and tabs (the builder calls it once the fields are set).
    void Connect();

    // Raises "[Table Error] Use common and special types separately" and "[Table Error]
    // Special type tab not found"; logs "[Table Error] Selector variant has no image".
    virtual void Init(VariantChoices variants, const SavedVariants& savedVariants, ReaderUI& readerUI);
    virtual void Show(AcceptVariantCallback onAccept);
    void OnHide() override;

    void OnTabSelect(const std::string& key);
    void LookLeft();
    void LookRight();
    void OnSelect();
    void OnConfirm(folio::UI::DialogueWindow::Result result);

    // Types in the order they first appear on the page.
    const std::vector<std::string>& types() const { return types_; }
    const std::vector<ImageVariant>* VariantsOf(std::string_view type) const;
    const std::map<std::string, int32_t, std::less<>>& selected() const { return selected_; }
    // Types picked in this page (a pick is a successful select in that tab).
    bool IsPicked(std::string_view type) const;
    const std::optional<std::string>& variantTab() const { return variantTab_; }
    int32_t variantIndex() const { return variantIndex_; }
    // The picture on screen, or null.
    const ImageVariant* current() const;
    // The tab strip and the select button take input (no tab is loading).
    bool isBrowsable() const { return isInteractable() && !loadingTab_; }
    // What the window waits for, as posted through the coordinator: while browsing, the
    // pictures of the open tab starting with the one on screen (controls[0] picks it,
    // controls[1] shows the next); during the confirmation a tap on "Yes".
    folio::UI::PlayerWait CurrentWait() const;

private:
    void Clear();
    Engine::Routine LoadTab(std::string key, bool showFromLeft);
    void ShowNext(const std::string& tab, int32_t index, bool fromLeft);
    void UpdateButton(const std::string& tab, int32_t index);
    void OnAcceptResult(UseVariantResult result);
    void NextTab();
    void OnAccept();
    void OnAllAccepted(bool success);
    void SetTabsBlocked(bool blocked);
    // Posts CurrentWait() (a tab opened, a pick was refused, the question is up).
    void PostWait();
    // Ends once the window, the picture on screen and the question have stopped moving.
    Engine::Routine Settled() const;
    Engine::Routine PostWhenSettled();
    TypeIcon* FindTab(std::string_view type);
    int32_t TabPosition(const std::optional<std::string>& type) const;

    AcceptVariantCallback onAccept_;
    std::map<std::string, std::vector<ImageVariant>, std::less<>> variants_;
    std::vector<std::string> types_;
    std::map<std::string, int32_t, std::less<>> selected_;
    std::map<std::string, bool, std::less<>> picked_;
    std::optional<std::string> variantTab_;
    int32_t variantIndex_ = -1;
    folio::UI::IResourcesPanel* resourcesPanel_ = nullptr;
    ReaderUI* readerUI_ = nullptr;
    bool loadingTab_ = false;
    bool connected_ = false;
    Engine::RoutineHandle loadRoutine_;
};

}  // namespace folio::Reader::UI
