/*
 * Takes each page through the reader's show states and puts it in the window for its type.
 * PreparePage stores the page and, when the type changes, hides the old window; LoadResources
 * readies characters and choices; OnStateUpdated decides when ShowPage runs. Text and dialogue
 * windows stay up when the player moves on, while selector and field windows lead to the next page
 * only after they have hidden. prevWindow_ and hidedListener_ tie these steps together: the
 * listener belongs to that window, and a null prevWindow_ means that no window is left to reuse or
 * hide.
 */
#include "reader_ui/main_view.h"

#include "core/log.h"
#include "core/text.h"
#include "engine/button.h"
#include "engine/input_field.h"
#include "reader_ui/input_window.h"
#include "reader_ui/prompt_ui.h"
#include "reader_ui/text_window.h"
#include "story/narrative.h"
#include "story/table_error.h"

namespace folio::Reader::UI {
namespace {

std::string_view Text(const OptionalText& text) { return text.value_or(std::string_view()); }

}  // namespace

MainView::WaitForWindowHide::WaitForWindowHide(folio::UI::InteractableWindowBase& window)
    : window_(&window), isHiding_(std::make_shared<bool>(true)) {
    // The listener holds the state weakly and does not hold this object, so it does nothing once
    // the routine and the waiter are gone.
    std::weak_ptr<bool> state = isHiding_;
    window.onHided.Add([state] {
        if (auto hiding = state.lock()) {
            *hiding = false;
        }
    });
}

// The state is a by-value parameter, so the coroutine keeps its own reference; PreparePage runs
// this from a temporary that is gone before the wait ends.
Engine::Routine MainView::WaitForWindowHide::Wait(std::shared_ptr<bool> hiding) {
    while (*hiding) {
        co_await Engine::NextFrame();
    }
}

void MainView::Init(ReaderUI& ui, const SavedVariants& savedVariants) {
    ViewBehaviour::Init(ui, savedVariants);
    // On a repeated Init the windows keep their first listeners; a second set would post each wait
    // twice.
    if (windowsHooked_) {
        return;
    }
    windowsHooked_ = true;
    if (textWindow != nullptr) {
        textWindow->onWaiting.Add([this] { PostWait(PlayerWait::TAP, *textWindow); });
    }
    if (fieldWindow != nullptr) {
        fieldWindow->onWaiting.Add([this] { PostWait(PlayerWait::FIELD, *fieldWindow); });
    }
    for (DialogueWindow* dialogue : {dialogueLeftWindow, dialogueRightWindow}) {
        if (dialogue != nullptr) {
            dialogue->onWaiting.Add([this, dialogue] { PostWait(PlayerWait::TAP, *dialogue); });
        }
    }
}

void MainView::PostWait(const char* kind, const folio::UI::WindowBase& window) {
    // Drops waits that come before a page is set or from a window other than the one showing the
    // page.
    if (page_ == nullptr || readerUI_ == nullptr || &window != prevWindow_) {
        return;
    }
    PlayerWait wait;
    wait.kind = kind;
    wait.page = page_->id;
    wait.type = std::string(page_->type);
    wait.view = std::string(KEY);
    wait.text = shownText_;
    if (&window == fieldWindow) {
        wait.field = fieldWindow->field;
        wait.value = offeredValue_;
        if (fieldWindow->field != nullptr) {
            wait.controls.push_back(&fieldWindow->field->rectTransform());
        }
        if (fieldWindow->okButton != nullptr) {
            wait.controls.push_back(&fieldWindow->okButton->rectTransform());
        }
    } else {
        wait.controls.push_back(&window.rectTransform());
    }
    // A dialogue with answers waits for one of them.
    if (const auto* dialogue = dynamic_cast<const DialogueWindow*>(&window)) {
        wait.options = dialogue->WaitOptions();
        if (!wait.options.empty()) {
            wait.kind = PlayerWait::CHOOSE;
        }
    }
    readerUI_->PostWait(std::move(wait));
}

void MainView::RemoveHidedListener() {
    if (prevWindow_ != nullptr && hidedListener_ != 0) {
        prevWindow_->onHided.Remove(hidedListener_);
    }
    hidedListener_ = 0;
}

void MainView::PreparePage(const Page& page, std::vector<Engine::Routine>& prepareRoutines) {
    page_ = &page;
    if (prevWindow_ == nullptr) {
        return;
    }
    prevWindow_->SetInteractable(false);
    if (prevType_ == page.type) {
        return;
    }
    // The waiter is attached before Hide, so a hide that ends at once is still noticed. An earlier
    // listener is removed first: NextOnHided left in place would move on to another page when this
    // hide ends.
    prepareRoutines.push_back(WaitForWindowHide(*prevWindow_).Run());
    RemoveHidedListener();
    hidedListener_ = prevWindow_->onHided.Add([this] { OnPrevHided(); });
    prevWindow_->Hide(false);
}

// A null prevWindow_ is what makes BackgroundPlayed show the page of the new type.
void MainView::OnPrevHided() {
    hidedListener_ = 0;
    prevWindow_ = nullptr;
}

void MainView::LoadResources(const Page& page, std::vector<Engine::Routine>& loadRoutines) {
    const std::string_view type = page.type;
    if (type == Narrative::PAGE_DIALOGUE_LEFT || type == Narrative::PAGE_DIALOGUE_RIGHT) {
        // A page without an emotion leaves the parameter as it is; OnDialogueNext resets it when a
        // dialogue page is done.
        if (!Text(page.emotion).empty()) {
            readerUI_->SetParam("emotion", Text(page.emotion));
        }
        std::string character = readerUI_->GetResName(ReaderUI::TARGET_IMG, Text(page.image));
        DialogueWindow* window =
            type == Narrative::PAGE_DIALOGUE_RIGHT ? dialogueRightWindow : dialogueLeftWindow;
        if (window != nullptr) {
            loadRoutines.push_back(window->Init(std::move(character)));
        }
    } else if (type == Narrative::PAGE_SELECTOR) {
        cachedVariants_.clear();
        if (page.variants) {
            readerUI_->FilterVariants(page, cachedVariants_);
        }
        // The player leaves a selector through a choice, so one left empty by the filter would
        // hold the story here.
        if (cachedVariants_.empty()) {
            throw TableError("Selector has no variants");
        }
        if (selectorWindow != nullptr) {
            selectorWindow->Init(cachedVariants_, *savedVariants_, *readerUI_);
        }
    }
}

// Two paths lead to ShowPage. From text to text, prevWindow_ is kept and ResourcesLoaded refills
// it, with input returned at BackgroundPlayed. From text to dialogue, PreparePage hides the text
// window, which ends with prevWindow_ null, and BackgroundPlayed shows the page.
void MainView::OnStateUpdated(ShowState state) {
    if (state == ShowState::BackgroundPlayed) {
        if (prevWindow_ == nullptr) {
            ShowPage();
        }
        if (prevWindow_ != nullptr) {
            prevWindow_->SetInteractable(true);
        }
    } else if (state == ShowState::ResourcesLoaded) {
        if (prevWindow_ != nullptr && page_ != nullptr && prevType_ == page_->type) {
            ShowPage();
        }
    }
}

void MainView::ReportMissingWindow(std::string_view type) {
    if (missingWindows_.emplace(type).second) {
        Log::Error("The reader scene has no window for `" + std::string(type) + "` pages");
    }
}

void MainView::ShowPage() {
    const Page& page = *page_;
    const std::string_view type = page.type;
    prevType_ = std::string(type);
    auto aliases = [this](const OptionalText& text) { return readerUI_->ReplaceAliases(Text(text)); };
    bool shown = false;
    if (type == Narrative::PAGE_TEXT) {
        if (textWindow != nullptr) {
            // prevWindow_ and shownText_ are set before Show because a window may raise onWaiting
            // inside Show, as InputWindow can, and PostWait reads both.
            prevWindow_ = textWindow;
            shownText_ = aliases(page.text);
            textWindow->Show(shownText_, aliases(page.title), [this] { ShowNext(); });
            shown = true;
        }
    } else if (type == Narrative::PAGE_DIALOGUE_LEFT || type == Narrative::PAGE_DIALOGUE_RIGHT) {
        cachedVariants_.clear();
        if (page.variants) {
            readerUI_->FilterVariants(page, cachedVariants_);
        }
        DialogueWindow* window =
            type == Narrative::PAGE_DIALOGUE_RIGHT ? dialogueRightWindow : dialogueLeftWindow;
        if (window != nullptr && cachedVariants_.size() > window->maxVariants()) {
            LogTableError("Page " + text::IntToString(page.id) + " offers " +
                          std::to_string(cachedVariants_.size()) +
                          " answers; the dialogue shows the first " +
                          std::to_string(window->maxVariants()));
            // With 6 answers and room for 4, the last 2 are dropped.
            cachedVariants_.resize(window->maxVariants());
        }
        if (window != nullptr) {
            prevWindow_ = window;
            shownText_ = aliases(page.text);
            std::optional<VariantChoices> variants;
            if (!cachedVariants_.empty()) {
                variants = cachedVariants_;
            }
            window->Show(
                shownText_, aliases(page.title), std::move(variants), *savedVariants_,
                [this](int32_t key, ReaderUI::OnUseVariantResult onResult) {
                    AcceptVariant(key, std::move(onResult));
                },
                [this] { OnDialogueNext(); });
            shown = true;
        }
    } else if (type == Narrative::PAGE_SELECTOR) {
        if (selectorWindow != nullptr) {
            prevWindow_ = selectorWindow;
            // The choice itself does not turn the page; NextOnHided does, when the window has
            // hidden.
            hidedListener_ = selectorWindow->onHided.Add([this] { NextOnHided(); });
            selectorWindow->Show([this](int32_t key, ReaderUI::OnUseVariantResult onResult) {
                AcceptVariant(key, std::move(onResult));
            });
            shown = true;
        }
    } else if (type == Narrative::PAGE_FIELD) {
        if (fieldWindow != nullptr) {
            prevWindow_ = fieldWindow;
            hidedListener_ = fieldWindow->onHided.Add([this] { NextOnHided(); });
            std::string value;
            if (page.variants && !page.variants->empty()) {
                // Both bounds are inclusive: 3 variants give an index from 0 to 2. The check for
                // an empty list matters, as size() - 1 would wrap to a huge value.
                std::uniform_int_distribution<size_t> pick(0, page.variants->size() - 1);
                value = std::string(Text((*page.variants)[pick(random_)].text));
            }
            shownText_ = aliases(page.text);
            offeredValue_ = value;
            fieldWindow->Show(shownText_, aliases(page.title), std::move(value),
                              [this](const std::string& answer) { AcceptField(answer); });
            shown = true;
        }
    } else {
        // A page with an empty type is passed over without a log entry.
        if (!type.empty()) {
            LogTableError("Unknown window type `" + std::string(type) + "` on page " +
                          text::IntToString(page.id));
        }
        ShowNext();
        return;
    }
    if (!shown) {
        ReportMissingWindow(type);
        ShowNext();
        return;
    }
    if (!Text(page.prompt).empty() && prompt != nullptr) {
        prompt->Show(std::string(Text(page.prompt)));
    }
}

void MainView::ShowNext() {
    readerUI_->ClearWait();
    // The window may stay up for a page of the same type, but must not take a second tap
    // meanwhile.
    if (prevWindow_ != nullptr) {
        prevWindow_->SetInteractable(false);
    }
    if (prompt != nullptr && prompt->isActive()) {
        prompt->Hide(false);
    }
    OnPageReaded();
}

void MainView::OnDialogueNext() {
    readerUI_->ResetParam("emotion");
    ShowNext();
}

void MainView::AcceptVariant(int32_t key, ReaderUI::OnUseVariantResult onResult) {
    readerUI_->AcceptVariant(key, std::move(onResult));
}

void MainView::AcceptField(const std::string& value) {
    // A blank answer, such as two spaces, leaves the window and its wait in place for another try.
    if (text::IsBlank(value)) {
        return;
    }
    readerUI_->AcceptField(value);
    readerUI_->ClearWait();
    // Runs inside the field window's own callback, which this call clears; the page turns later,
    // in NextOnHided.
    fieldWindow->Hide(true);
}

void MainView::NextOnHided() {
    hidedListener_ = 0;
    // Cleared before ShowNext, so that ShowNext leaves the hidden window alone and the next
    // PreparePage has nothing to hide.
    prevWindow_ = nullptr;
    ShowNext();
}

void MainView::SetActive(bool isActive) {
    allProcessesEnd_ = isActive;
    if (isActive) {
        return;
    }
    if (prompt != nullptr && prompt->isActive()) {
        prompt->Hide(false);
    }
    if (prevWindow_ != nullptr && prevWindow_->isActive()) {
        // WaitForHide takes the place of NextOnHided, if that was set, so closing the view ends
        // its processes and does not turn the page.
        RemoveHidedListener();
        hidedListener_ = prevWindow_->onHided.Add([this] { WaitForHide(); });
        prevWindow_->Hide(false);
        return;
    }
    OnProcessesEnd();
}

void MainView::WaitForHide() {
    hidedListener_ = 0;
    prevWindow_ = nullptr;
    OnProcessesEnd();
}

}  // namespace folio::Reader::UI
