#pragma once
// The main view: dispatches each page by its type to one of its windows (text, field, left and
// right dialogue, selector) and the prompt strip. The window of the last page stays on screen
// while the next page is prepared; it is reused when the next page has the same type and
// hidden first when the type changes. A page whose window the scene lacks is logged once per
// type and passed over.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/event.h"
#include "reader_ui/page_windows.h"
#include "reader_ui/view_behaviour.h"

namespace folio::Reader::UI {

class InputWindow;
class PromptUI;
class TextWindow;

class MainView : public ViewBehaviour {
public:
    static constexpr std::string_view KEY = "main";

    // Waits, as a routine, for one window to finish hiding.
    class WaitForWindowHide {
    public:
        explicit WaitForWindowHide(folio::UI::InteractableWindowBase& window);
        folio::UI::InteractableWindowBase& window() const { return *window_; }
        bool isHiding() const { return *isHiding_; }
        // The routine holds the state itself, so it may outlive this object.
        Engine::Routine Run() const { return Wait(isHiding_); }

    private:
        static Engine::Routine Wait(std::shared_ptr<bool> isHiding);
        folio::UI::InteractableWindowBase* window_;
        std::shared_ptr<bool> isHiding_;
    };

    // Set in the scene; any may be absent.
    PromptUI* prompt = nullptr;
    TextWindow* textWindow = nullptr;
    InputWindow* fieldWindow = nullptr;
    DialogueWindow* dialogueLeftWindow = nullptr;
    DialogueWindow* dialogueRightWindow = nullptr;
    SelectorWindow* selectorWindow = nullptr;

    std::string_view viewKey() const override { return KEY; }
    void Init(ReaderUI& ui, const SavedVariants& savedVariants) override;
    void SetActive(bool isActive) override;
    void PreparePage(const Page& page, std::vector<Engine::Routine>& prepareRoutines) override;
    void LoadResources(const Page& page, std::vector<Engine::Routine>& loadRoutines) override;
    void OnStateUpdated(ShowState state) override;

    void AcceptVariant(int32_t key, ReaderUI::OnUseVariantResult onResult);
    void AcceptField(const std::string& value);

    // The field's pre-filled answer is drawn from this generator.
    void SeedRandom(uint32_t seed) { random_.seed(seed); }

    const std::optional<std::string>& prevType() const { return prevType_; }
    folio::UI::InteractableWindowBase* prevWindow() const { return prevWindow_; }
    const Page* page() const { return page_; }

private:
    void ShowPage();
    void ShowNext();
    void OnDialogueNext();
    void OnPrevHided();
    void NextOnHided();
    void WaitForHide();
    // Logs once per page type that the scene has no window for it.
    void ReportMissingWindow(std::string_view type);
    void RemoveHidedListener();
    void PostWait(const char* kind, const folio::UI::WindowBase& window);

    std::optional<std::string> prevType_;
    folio::UI::InteractableWindowBase* prevWindow_ = nullptr;
    // The listener this view has on prevWindow's hided event, if any.
    EventHandle hidedListener_ = 0;
    const Page* page_ = nullptr;
    std::vector<VariantChoice> cachedVariants_;
    std::set<std::string, std::less<>> missingWindows_;
    std::string shownText_;
    std::string offeredValue_;
    bool windowsHooked_ = false;
    std::mt19937 random_{std::random_device{}()};
};

}  // namespace folio::Reader::UI
