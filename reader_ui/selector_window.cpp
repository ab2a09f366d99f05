/*
 * Runs a picture-choosing page from building its pictures to the final confirmation. Init groups
 * the variants by type and must come before Show, which opens the first tab in strip order that
 * has variants, or else the common group. Opening a tab loads its pictures, slides one in and
 * posts a player wait. A successful pick leads to a tab still without one; once no type lacks a
 * pick, the selected variants are submitted together and the player is asked to confirm. The shown
 * tab and index, with the selections and picks per type, steer these steps.
 */
#include "reader_ui/selector_window.h"

#include <algorithm>
#include <limits>

#include "core/log.h"
#include "engine/animator.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/label.h"
#include "engine/object_template.h"
#include "engine/scene_object.h"
#include "engine/toggle.h"
#include "ui/animated_object.h"
#include "reader_ui/resource_instantiate_provider.h"
#include "reader_ui/selector_tabs.h"
#include "reader_ui/selector_variant.h"
#include "story/narrative.h"
#include "story/table_error.h"
#include "ui/resource_counters.h"
#include "user/resource.h"
#include "ui/paid_button.h"
#include "user/local.h"

namespace folio::Reader::UI {
namespace {

std::string Text(const OptionalText& text) { return std::string(text.value_or(std::string_view())); }

}  // namespace

// Drops the listeners of an earlier showing and zeroes the handle with them, so that SetActive
// sees no listener and adds a fresh one.
void SelectorWindow::TypeIcon::Reset(bool enabled) {
    if (toggle != nullptr) {
        toggle->sceneObject().SetActive(enabled);
        toggle->onValueChanged.Clear();
    }
    listener_ = 0;
    SetActive(false);
}

// An open tab has no listener and cannot be pressed, so it cannot select itself again; a closed
// one has exactly one listener, guarded by the handle. The listener captures this icon's address,
// so the icon must not move in memory while it is connected.
void SelectorWindow::TypeIcon::SetActive(bool active) {
    if (toggle == nullptr) {
        return;
    }
    if (active) {
        if (listener_ != 0) {
            toggle->onValueChanged.Remove(listener_);
            listener_ = 0;
        }
        toggle->interactable = false;
        toggle->SetIsOnWithoutNotify(true);
        if (animator != nullptr) {
            animator->SetInteger(SHOW_TYPE, animKey);
        }
        return;
    }
    toggle->SetIsOnWithoutNotify(false);
    toggle->interactable = true;
    if (listener_ == 0) {
        listener_ = toggle->onValueChanged.Add([this](bool on) {
            if (on && onSelect) {
                onSelect(type);
            }
        });
    }
}

void SelectorWindow::VariantsCollector::OnResult(UseVariantResult result) {
    if (!HasFlag(result, UseVariantResult::Success)) {
        hasInvalid = true;
    }
    Step();
}

// Takes the one step that the results leave over, so the callback cannot run before it is set,
// even when every answer arrives synchronously. With two types the count starts at 3: two results
// bring it to 1 and this call to 0.
void SelectorWindow::VariantsCollector::Listen(std::function<void(bool)> callback) {
    onResult = std::move(callback);
    Step();
}

void SelectorWindow::VariantsCollector::Step() {
    if (--count <= 0 && onResult) {
        // Moved out and cleared before the call, so the callback runs once and further steps do
        // nothing.
        auto done = std::move(onResult);
        onResult = nullptr;
        done(!hasInvalid);
    }
}

// Runs its body once per window, since Init is called for each page and would otherwise add the
// click handlers again.
void SelectorWindow::Connect() {
    if (connected_) {
        return;
    }
    connected_ = true;
    if (leftBtn != nullptr) {
        leftBtn->onClick.Add([this] { LookLeft(); });
    }
    if (rightBtn != nullptr) {
        rightBtn->onClick.Add([this] { LookRight(); });
    }
    if (selectBtn != nullptr) {
        selectBtn->onClick.Add([this] { OnSelect(); });
    }
    for (auto& tab : tabs) {
        tab.onSelect = [this](const std::string& type) { OnTabSelect(type); };
        tab.animator = anchorAnimator;
    }
}

// Throws TableError when common and special types are mixed or a special type has no tab. Both
// paths clear first, so no half-filled page is left behind.
void SelectorWindow::Init(VariantChoices variants, const SavedVariants& savedVariants, ReaderUI& readerUI) {
    Connect();
    Clear();
    readerUI_ = &readerUI;
    std::optional<bool> previousCommon;
    for (const auto& [key, variant] : variants) {
        // A missing image is only logged: the variant stays in the list with an empty image name,
        // and LoadTab leaves its place without a picture.
        if (!variant->image || variant->image->empty()) {
            LogTableError("Selector variant has no image");
        }
        const std::string type(variant->type);
        const bool common = type == COMMON_TYPE;
        // Each type is compared with the one before it, which is enough to find any mix. The
        // optional is empty for the first variant, so that one has nothing to disagree with.
        if (previousCommon && *previousCommon != common) {
            Clear();
            throw TableError("Use common and special types separately");
        }
        previousCommon = common;
        if (!common && FindTab(type) == nullptr) {
            Clear();
            throw TableError("Special type tab not found");
        }
        // The map does not keep page order, so a type is also noted in types_ when it first
        // appears.
        auto [it, added] = variants_.try_emplace(type);
        if (added) {
            types_.push_back(type);
        }
        ImageVariant image;
        image.key = key;
        image.title = Text(variant->title);
        image.text = Text(variant->text);
        image.image = Text(variant->image);
        image.price = variant->price;
        // Bought means that the variant has a price key and the saved variants contain it; without
        // a key it starts as not bought.
        image.isBought = variant->priceKey && savedVariants.contains(*variant->priceKey);
        it->second.push_back(std::move(image));
    }
    const bool special = previousCommon.has_value() && !*previousCommon;
    if (tabsAnchor != nullptr) {
        tabsAnchor->sceneObject().SetActive(special);
    }
    if (title != nullptr) {
        const Page* page = readerUI.reader != nullptr ? readerUI.reader->currentPage() : nullptr;
        title->sceneObject().SetActive(!special);
        title->SetText(page != nullptr ? readerUI.ReplaceAliases(page->title.value_or(std::string_view())) : "");
    }
    for (const auto& type : types_) {
        selected_[type] = 0;
        for (auto& image : variants_[type]) {
            // Without a template or an anchor the instance stays null, which the loading, showing
            // and clearing code tests for.
            if (variantTemplate == nullptr || variantsAnchor == nullptr) {
                continue;
            }
            Engine::SceneObject& copy = variantTemplate->Instantiate(*variantsAnchor);
            copy.rectTransform().SetLocalScale({1, 1, 1});
            image.instance = copy.GetComponent<SelectorVariant>();
            copy.SetActive(false);
        }
    }
}

SelectorWindow::TypeIcon* SelectorWindow::FindTab(std::string_view type) {
    for (auto& tab : tabs) {
        if (tab.type == type) {
            return &tab;
        }
    }
    return nullptr;
}

// Gives -1 both when no tab is open and when the type is not in the strip, as with the common
// type. Callers use -1 as "no icon to switch".
int32_t SelectorWindow::TabPosition(const std::optional<std::string>& type) const {
    if (!type) {
        return -1;
    }
    for (size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i].type == *type) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

const std::vector<SelectorWindow::ImageVariant>* SelectorWindow::VariantsOf(std::string_view type) const {
    auto it = variants_.find(type);
    return it == variants_.end() ? nullptr : &it->second;
}

bool SelectorWindow::IsPicked(std::string_view type) const {
    auto it = picked_.find(type);
    return it != picked_.end() && it->second;
}

// Null until a picture has been shown. The pointer leads into the variant lists, so it must not be
// kept across Clear.
const SelectorWindow::ImageVariant* SelectorWindow::current() const {
    if (!variantTab_ || variantIndex_ < 0) {
        return nullptr;
    }
    const auto* list = VariantsOf(*variantTab_);
    if (list == nullptr || variantIndex_ >= static_cast<int32_t>(list->size())) {
        return nullptr;
    }
    return &(*list)[static_cast<size_t>(variantIndex_)];
}

void SelectorWindow::Show(AcceptVariantCallback onAccept) {
    onAccept_ = std::move(onAccept);
    resourcesPanel_ = findResourcesPanel ? findResourcesPanel() : nullptr;
    std::string starting(COMMON_TYPE);
    bool found = false;
    // Strip order decides the starting tab, not page order. When no tab has variants, the common
    // type set above remains.
    for (auto& tab : tabs) {
        const bool has = variants_.contains(tab.type);
        tab.Reset(has);
        if (has && !found) {
            starting = tab.type;
            found = true;
        }
    }
    BaseShow();
    if (selectBtn != nullptr) {
        selectBtn->sceneObject().SetActive(true);
    }
    // Set before the tab opens: a special tab then replaces this with its own show type, while the
    // common group keeps the whole figure.
    if (anchorAnimator != nullptr) {
        anchorAnimator->SetInteger(SHOW_TYPE, SelectorShowType::FIGURE);
    }
    // Forgets the last shown picture, so OnTabSelect finds no tab to close and ShowNext nothing to
    // slide out.
    variantIndex_ = -1;
    variantTab_.reset();
    OnTabSelect(starting);
}

// The flag is needed besides the disabled controls, because the arrows are not disabled here;
// their handlers test it instead.
void SelectorWindow::SetTabsBlocked(bool blocked) {
    loadingTab_ = blocked;
    if (tabsAnchor != nullptr) {
        tabsAnchor->SetInteractable(!blocked);
    }
    if (selectBtn != nullptr) {
        selectBtn->interactable = !blocked;
    }
}

// The slide side follows the strip: going from tab 1 to tab 0 gives 0 < 1, so the picture enters
// from the left. With no tab open, a is the largest int and the entrance is from the left too.
void SelectorWindow::OnTabSelect(const std::string& key) {
    const int32_t current = TabPosition(variantTab_);
    const int32_t a = current >= 0 ? current : std::numeric_limits<int32_t>::max();
    if (current >= 0) {
        tabs[static_cast<size_t>(current)].SetActive(false);
    }
    const int32_t b = TabPosition(key);
    if (b >= 0) {
        tabs[static_cast<size_t>(b)].SetActive(true);
    }
    SetTabsBlocked(true);
    UpdateButton(key, selected_[key]);
    // A load still running is stopped first, so that an earlier tab cannot show its picture over
    // the new one.
    StopRoutine(loadRoutine_);
    loadRoutine_ = StartRoutine(LoadTab(key, b < a));
}

// Loads the tab's pictures one after another and shows the selected one only when they have all
// been tried. The key is taken by value because the routine outlives the caller's string.
Engine::Routine SelectorWindow::LoadTab(std::string key, bool showFromLeft) {
    auto it = variants_.find(key);
    if (it != variants_.end() && resources != nullptr && readerUI_ != nullptr) {
        for (auto& image : it->second) {
            if (image.instance == nullptr) {
                continue;
            }
            // Releases whatever the copy may still hold, so that a variant without an image shows
            // nothing.
            if (image.image.empty()) {
                image.instance->ReleaseResource(*resources);
                continue;
            }
            Engine::Routine load =
                image.instance->LoadResource(readerUI_->GetResName(ReaderUI::TARGET_IMG, image.image), *resources);
            co_await std::move(load);
        }
    }
    SetTabsBlocked(false);
    ShowNext(key, selected_[key], showFromLeft);
    // The wait goes up once the picture is in place.
    co_await Settled();
    PostWait();
}

// Waits frame by frame until the window, the shown picture and the confirmation window have
// stopped moving. The shown picture is looked up anew each frame, so no pointer is held across a
// wait.
Engine::Routine SelectorWindow::Settled() const {
    auto moving = [this] {
        const ImageVariant* shown = current();
        return (windowAO != nullptr && windowAO->isPlaying()) ||
               (shown != nullptr && shown->instance != nullptr && shown->instance->rootAO != nullptr &&
                shown->instance->rootAO->isPlaying()) ||
               (confirmWindow != nullptr && confirmWindow->windowAO != nullptr &&
                confirmWindow->windowAO->isPlaying());
    };
    while (moving()) {
        co_await Engine::NextFrame();
    }
}

Engine::Routine SelectorWindow::PostWhenSettled() {
    co_await Settled();
    PostWait();
}

void SelectorWindow::ShowNext(const std::string& tab, int32_t index, bool fromLeft) {
    auto it = variants_.find(tab);
    if (it == variants_.end() || it->second.empty()) {
        return;
    }
    // The old picture leaves by the side opposite to the entrance: one entering from the left
    // pushes it out to the right. This must precede the index update below, since current() still
    // names the old picture here.
    if (const ImageVariant* shown = current(); shown != nullptr && shown->instance != nullptr) {
        shown->instance->Hide(!fromLeft);
    }
    index = std::clamp(index, 0, static_cast<int32_t>(it->second.size()) - 1);
    const ImageVariant& image = it->second[static_cast<size_t>(index)];
    if (image.instance != nullptr) {
        image.instance->Show(fromLeft);
    }
    if (caption != nullptr) {
        caption->SetText(image.title);
    }
    variantIndex_ = index;
    variantTab_ = tab;
    UpdateButton(tab, index);
}

void SelectorWindow::LookLeft() {
    if (!isInteractable() || loadingTab_ || !variantTab_ || variantIndex_ < 0) {
        return;
    }
    // Adding n keeps the remainder from going negative: with 3 pictures, index 0 gives (0 + 3 - 1)
    // % 3 = 2, the last one. LookRight wraps the other way, from 2 to 0.
    const auto n = static_cast<int32_t>(variants_[*variantTab_].size());
    ShowNext(*variantTab_, (variantIndex_ + n - 1) % n, true);
}

void SelectorWindow::LookRight() {
    if (!isInteractable() || loadingTab_ || !variantTab_ || variantIndex_ < 0) {
        return;
    }
    const auto n = static_cast<int32_t>(variants_[*variantTab_].size());
    ShowNext(*variantTab_, (variantIndex_ + n + 1) % n, false);
}

void SelectorWindow::UpdateButton(const std::string& tab, int32_t index) {
    if (selectBtn == nullptr) {
        return;
    }
    auto it = variants_.find(tab);
    if (it == variants_.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) {
        return;
    }
    const ImageVariant& image = it->second[static_cast<size_t>(index)];
    // A bought variant counts as free whatever its price, so its button reads "Select".
    const bool free = image.price <= 0 || image.isBought;
    selectBtn->Init(Lang::Local::Tr(free ? "Select" : "Take"), image.price, image.isBought);
}

void SelectorWindow::OnSelect() {
    const ImageVariant* shown = current();
    if (!isInteractable() || loadingTab_ || shown == nullptr || !onAccept_) {
        return;
    }
    // Locked until the answer comes, so a second press cannot submit the variant twice.
    // OnAcceptResult unlocks the window on success and failure alike.
    SetInteractable(false);
    std::weak_ptr<const void> alive = LivenessToken();
    onAccept_(shown->key, [this, alive](UseVariantResult result) {
        if (!alive.expired()) {
            OnAcceptResult(result);
        }
    });
}

// The selection and the pick are recorded only on success; a refusal leaves them as they were and
// posts the wait again.
void SelectorWindow::OnAcceptResult(UseVariantResult result) {
    SetInteractable(true);
    if (!HasFlag(result, UseVariantResult::Success) || !variantTab_) {
        PostWait();
        return;
    }
    selected_[*variantTab_] = variantIndex_;
    picked_[*variantTab_] = true;
    if (!HasFlag(result, UseVariantResult::Paid)) {
        NextTab();
        return;
    }
    // Marked before the icon flies, so the button and later waits no longer treat the variant as
    // unpaid.
    variants_[*variantTab_][static_cast<size_t>(variantIndex_)].isBought = true;
    UpdateButton(*variantTab_, variantIndex_);
    if (resourcesPanel_ == nullptr || selectBtn == nullptr) {
        NextTab();  // no panel, no flight
        return;
    }
    SetInteractable(false);
    std::weak_ptr<const void> alive = LivenessToken();
    // The next tab opens only when the icon lands. The window is unlocked before NextTab because
    // OnAccept, which it may call, returns at once while the window is locked.
    resourcesPanel_->gemsIcon().CreateFlyParticle(selectBtn->rectTransform(), true, GEM_FLY_TIME, [this, alive] {
        if (!alive.expired()) {
            SetInteractable(true);
            NextTab();
        }
    });
}

void SelectorWindow::NextTab() {
    // The next tab without a pick after the current one, then from the first: a tab opened out
    // of order never lets an unseen tab's first picture be accepted for it.
    const int32_t current = TabPosition(variantTab_);
    const auto count = static_cast<int32_t>(tabs.size());
    for (int32_t step = 1; step <= count; ++step) {
        // Wraps round the strip: with 2 tabs and current 1, step 1 gives 0 and step 2 gives 1
        // again. With no current tab, step 1 starts at 0.
        const int32_t i = ((current < 0 ? -1 : current) + step) % count;
        const std::string& type = tabs[static_cast<size_t>(i)].type;
        if (variants_.contains(type) && !IsPicked(type)) {
            OnTabSelect(type);
            return;
        }
    }
    for (const auto& type : types_) {
        if (!IsPicked(type)) {
            // A type the tab strip does not show (common variants) waits for its own pick.
            PostWait();
            return;
        }
    }
    OnAccept();
}

// Submits the selected variant of each type through the same callback that single picks use, then
// waits for all the answers before going on.
void SelectorWindow::OnAccept() {
    if (!isInteractable() || !onAccept_) {
        return;
    }
    SetInteractable(false);
    // One more than the number of types: the extra step belongs to Listen.
    auto collector = std::make_shared<VariantsCollector>(static_cast<int32_t>(types_.size()) + 1);
    for (const auto& type : types_) {
        const auto& list = variants_[type];
        const int32_t index = selected_[type];
        // A bad index is reported as a failure and not just skipped, since the collector still
        // needs a step for this type to reach zero.
        if (index < 0 || index >= static_cast<int32_t>(list.size())) {
            collector->OnResult(UseVariantResult::None);
            continue;
        }
        onAccept_(list[static_cast<size_t>(index)].key,
                  [collector](UseVariantResult result) { collector->OnResult(result); });
    }
    std::weak_ptr<const void> alive = LivenessToken();
    collector->Listen([this, alive](bool success) {
        if (!alive.expired()) {
            OnAllAccepted(success);
        }
    });
}

void SelectorWindow::OnAllAccepted(bool success) {
    SetInteractable(true);
    // The picks are kept, so the next successful choice on the open tab leads straight back to
    // submitting all of them.
    if (!success) {
        PostWait();
        return;
    }
    if (selectBtn != nullptr) {
        selectBtn->sceneObject().SetActive(false);
    }
    // Without a confirmation window the answer counts as Yes.
    if (confirmWindow == nullptr) {
        OnConfirm(folio::UI::DialogueWindow::Result::Yes);
        return;
    }
    std::weak_ptr<const void> alive = LivenessToken();
    confirmWindow->Show(Lang::Local::Tr("Are you satisfied with your appearance?"), Lang::Local::Tr("Yes"),
                        Lang::Local::Tr("No"), [this, alive](folio::UI::DialogueWindow::Result result) {
                            if (!alive.expired()) {
                                OnConfirm(result);
                            }
                        });
    // Posted after the dialogue has stopped moving; CurrentWait then describes the dialogue and
    // not the pictures.
    StartRoutine(PostWhenSettled());
}

void SelectorWindow::OnConfirm(folio::UI::DialogueWindow::Result result) {
    if (result == folio::UI::DialogueWindow::Result::Yes) {
        // Dropped before hiding, so that OnSelect and OnAccept do nothing from here on.
        onAccept_ = nullptr;
        Hide(false);
        return;
    }
    // Brings back the button that OnAllAccepted hid; the selections and picks stay, and the player
    // can change the open tab's picture.
    if (selectBtn != nullptr) {
        selectBtn->sceneObject().SetActive(true);
    }
    if (variantTab_) {
        UpdateButton(*variantTab_, variantIndex_);
    }
    PostWait();
}

void SelectorWindow::Clear() {
    // Stopped before anything is removed: LoadTab keeps an iterator into the variant map across
    // its waits, and clearing the map would leave it dangling.
    StopRoutine(loadRoutine_);
    loadingTab_ = false;
    for (auto it = types_.rbegin(); it != types_.rend(); ++it) {
        auto& list = variants_[*it];
        for (auto image = list.rbegin(); image != list.rend(); ++image) {
            if (image->instance == nullptr) {
                continue;
            }
            // The picture goes back to its provider before the copy that holds it is destroyed.
            if (resources != nullptr) {
                image->instance->ReleaseResource(*resources);
            }
            image->instance->sceneObject().Destroy();
            image->instance = nullptr;
        }
    }
    variants_.clear();
    types_.clear();
    selected_.clear();
    picked_.clear();
    variantTab_.reset();
    variantIndex_ = -1;
}

folio::UI::PlayerWait SelectorWindow::CurrentWait() const {
    folio::UI::PlayerWait wait;
    wait.type = std::string(Narrative::PAGE_SELECTOR);
    if (readerUI_ != nullptr && readerUI_->reader != nullptr && readerUI_->reader->currentPage() != nullptr) {
        wait.page = readerUI_->reader->currentPage()->id;
    }
    // The open dialogue takes precedence, because the picture behind it is still current. Only its
    // Yes button is listed as a control.
    if (confirmWindow != nullptr && confirmWindow->isActive()) {
        wait.kind = folio::UI::PlayerWait::TAP;
        wait.text = confirmWindow->text != nullptr ? confirmWindow->text->text() : std::string();
        if (confirmWindow->yesBtn != nullptr) {
            wait.controls.push_back(&confirmWindow->yesBtn->rectTransform());
        }
        return wait;
    }
    wait.kind = folio::UI::PlayerWait::CHOOSE;
    const ImageVariant* shown = current();
    if (shown == nullptr || selectBtn == nullptr || rightBtn == nullptr) {
        return wait;
    }
    wait.text = shown->title;
    wait.controls = {&selectBtn->rectTransform(), &rightBtn->rectTransform()};
    User::IUserResource* gems = findGems ? findGems() : nullptr;
    // at() cannot throw here: a non-null current() has already found this tab in the map.
    const auto& list = variants_.at(*variantTab_);
    const auto n = static_cast<int32_t>(list.size());
    // Options start at the shown picture and follow the right arrow: with 3 pictures and index 1
    // the order is 1, 2, 0. Step 0 is taken with the select button; a later one needs that many
    // presses of the right arrow first.
    for (int32_t step = 0; step < n; ++step) {
        const ImageVariant& image = list[static_cast<size_t>((variantIndex_ + step) % n)];
        folio::UI::WaitOption option;
        option.control = step == 0 ? &selectBtn->rectTransform() : &rightBtn->rectTransform();
        option.index = image.key;
        if (*variantTab_ != COMMON_TYPE) {
            option.tab = *variantTab_;
        }
        option.price = image.price;
        option.paid = image.price > 0 && !image.isBought;
        // When the gem count cannot be read, a paid option is reported as affordable.
        option.affordable = !option.paid || gems == nullptr || gems->count() >= image.price;
        wait.options.push_back(std::move(option));
    }
    return wait;
}

void SelectorWindow::PostWait() {
    // A routine or callback may get here when the window is no longer active, and then no wait is
    // posted.
    if (readerUI_ != nullptr && isActive()) {
        readerUI_->PostWait(CurrentWait());
    }
}

void SelectorWindow::OnHide() {
    // Clearing first also stops a tab load that is still running, so it cannot show a picture or
    // post a wait for the closed window.
    Clear();
    if (confirmWindow != nullptr && confirmWindow->isActive()) {
        confirmWindow->Hide(true);
    }
    InteractableWindowBase::OnHide();
}

}  // namespace folio::Reader::UI
