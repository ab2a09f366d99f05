/*
 * Shows one novel's details and carries out its buttons' actions. BuildNovelWindow creates the
 * objects and has Init connect the buttons; Show copies the record into `info_` and subscribes to
 * pushed updates, which ShowInfo applies until Hide unsubscribes. Continue checks for a key and
 * plays its flight, then HideAndStart spends it and hands the record to `prepareLoad`. Resets go
 * through the confirm window to the server. Show and Hide advance `generation_`, by which delayed
 * callbacks see that they belong to an earlier showing.
 */
#include "menu/novel_window.h"

#include "core/format.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/rect_transform.h"
#include "engine/scene_object.h"
#include "menu/menu_seams.h"
#include "menu/novel_list.h"
#include "server/novel_saves_request.h"
#include "ui/animated_object.h"
#include "ui/animation_modifiers.h"
#include "ui/build.h"
#include "ui/dialogue_window.h"
#include "ui/player_waits.h"
#include "ui/resource_counters.h"
#include "ui/theme.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using Lang::Local;

namespace {

// Hours appear only when there are any, and the leading part isn't padded: 65 gives "1:05", 3725
// gives "1:02:05". Hours don't roll over into days, so 90000 gives "25:00:00". It expects a count
// that isn't negative.
std::string WaitText(int64_t seconds) {
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds / 60 % 60;
    const int64_t rest = seconds % 60;
    auto two = [](int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return hours > 0 ? std::to_string(hours) + ":" + two(minutes) + ":" + two(rest)
                     : std::to_string(minutes) + ":" + two(rest);
}

}  // namespace

std::string NovelWindow::NoKeyMessage(int64_t secondsToNextKey) {
    // Zero or less means there is no wait to name, so the message leaves the time out.
    if (secondsToNextKey <= 0) {
        return Local::Tr("You have no keys left.");
    }
    return Format(Local::Tr("You have no keys left. The next key comes in {0}."), {WaitText(secondsToNextKey)});
}

// Runs once, after the button fields are set: a null button is skipped, and a second run would add
// a second handler to each, making one tap on the restart toggle open and close the panel.
void NovelWindow::Init() {
    auto connect = [this](Engine::Button* button, void (NovelWindow::*action)()) {
        if (button != nullptr) {
            button->onClick.Add([this, action] { (this->*action)(); });
        }
    };
    connect(continueBtn, &NovelWindow::OnContinue);
    connect(restartVarsBtn, &NovelWindow::OnRestartVars);
    connect(restartFullBtn, &NovelWindow::OnRestartFull);
    connect(restartChapterBtn, &NovelWindow::OnRestartChapter);
    connect(savesBtn, &NovelWindow::ShowSaves);
    connect(closeBtn, &NovelWindow::CloseWindow);
}

void NovelWindow::OnInitAnimations() {
    InteractableWindowBase::OnInitAnimations();
    auto* animated = restartObj != nullptr ? restartObj->GetComponent<Animation::AnimatedObject>() : nullptr;
    // The toggle state is made once and needs an animated object on the restart panel; without
    // one, restartOpen stays false.
    if (animated == nullptr || restartState) {
        return;
    }
    using Animation::Modifiers::DisplayState;
    using Animation::Modifiers::RTPivotOffset;
    // The panel's position stays on the top of the chapter line and only its pivot moves. With
    // pivot y at 0 the panel stands above that line; at 1 it hangs below it and covers the text.
    // Closing runs the same way back.
    restartState = std::make_unique<Animation::ToggleState>(
        *animated, RESTART_OPEN_TIME,
        Animation::ModifierList{std::make_shared<DisplayState>(true), std::make_shared<RTPivotOffset>(0.5f, 0, 0.5f, 1)},
        RESTART_CLOSE_TIME,
        Animation::ModifierList{std::make_shared<DisplayState>(false), std::make_shared<RTPivotOffset>(0.5f, 1, 0.5f, 0)});
}

void NovelWindow::Show(const std::string& key) {
    // Comes first because the restart state used further down is made in OnInitAnimations.
    InitAnimations();
    const Server::NovelInfo* record = novelList != nullptr ? novelList->FindNovel(key) : nullptr;
    // An unknown key leaves the window as it was, with the earlier novel and subscription if it
    // was showing one.
    if (record == nullptr) {
        return;
    }
    ++generation_;
    // A copy, because the list may replace or clear its own record while the window is open.
    info_ = *record;
    if (title != nullptr) {
        title->SetText(Local::Tr(record->name));
    }
    // The labels were translated when the window was built; doing it again at each Show lets them
    // follow the language in use now.
    for (auto& [label, textKey] : fixedTexts) {
        label->SetText(Local::Tr(textKey));
    }
    if (restartState && restartState->isActive()) {
        restartState->ForceSetActive(false);
    }
    if (restartVarsImage != nullptr) {
        restartVarsImage->color = Theme::ICON;
    }
    ShowInfo(*info_);
    // Stretched over the frame until the picture comes, then shown whole.
    if (coverImage != nullptr) {
        texture_.Bind(*coverImage, Theme::PLATE);
    }
    texture_.Load(pictures, record->loadingImage);
    // The flag keeps a Show over an already open window from switching the panel a second time,
    // and tells Hide that there is something to undo.
    if (resourcesPanel != nullptr && !panelPushed_) {
        resourcesPanel->KeysOnly();
        panelPushed_ = true;
    }
    SetInteractable(true);
    BaseShow();
    // Show may run while the window is open, so the earlier subscription goes first. This must
    // precede the next line, since Unsubscribe checks the token that belongs to the old handle.
    Unsubscribe();
    listAlive_ = novelList->LivenessToken();
    updateHandle_ = novelList->onNovelUpdate.Add([this](const Server::NovelInfo& update) { ShowInfo(update); });
}

void NovelWindow::ShowInfo(const Server::NovelInfo& record) {
    // The list announces records of all its novels; only those of the novel on show pass.
    if (!info_ || record.key != info_->key) {
        return;
    }
    // Keeps the newest record for the buttons, which read `info_` when pressed. When called from
    // Show, `record` is `*info_` itself and this is a self-assignment.
    info_ = record;
    const bool complete = record.isNovelComplete;
    if (continueBtn != nullptr) {
        // A complete novel has nothing to continue. The button's active state also decides whether
        // PostWait lists it.
        continueBtn->sceneObject().SetActive(!complete);
    }
    if (complete) {
        if (chapterText != nullptr) {
            chapterText->SetText(Local::Tr("Completed"));
        }
        if (description != nullptr) {
            description->SetText("");
        }
    } else {
        if (chapterText != nullptr) {
            chapterText->SetText(Format(Local::Tr("Chapter {0}"), {static_cast<int64_t>(record.chapter)}));
        }
        if (description != nullptr) {
            description->SetText(Local::Tr(record.chapterInfo));
        }
        if (continueText != nullptr) {
            continueText->SetText(Local::Tr(record.isStarted ? "Continue" : "Start"));
        }
        // The key mark appears only when going on costs a key; it is also where the flying key
        // lands.
        if (continueKey != nullptr) {
            continueKey->SetActive(record.keyRequired);
        }
    }
    // Before the novel is started there is nothing to reset, so the toggle is hidden.
    if (restartVarsBtn != nullptr) {
        restartVarsBtn->sceneObject().SetActive(record.isStarted);
    }
    if (savesBtn != nullptr) {
        savesBtn->sceneObject().SetActive(savesWindow && user != nullptr && user->isTester());
    }
    // Before the window is shown OnShow does the posting; afterwards an update may have changed
    // the chapter or the buttons, so the wait is posted anew.
    if (shown_) {
        PostWait();
    }
}

void NovelWindow::OnShow() {
    InteractableWindowBase::OnShow();
    shown_ = true;
    PostWait();
}

// Posts what the player can do here under `this`, the same owner that Withdraw names later. The
// continue button is listed only while active, so a complete novel offers just the close button.
void NovelWindow::PostWait() {
    if (waits == nullptr || !info_) {
        return;
    }
    folio::UI::PlayerWait wait;
    wait.kind = folio::UI::PlayerWait::SCREEN;
    wait.screen = SCREEN_NAME;
    wait.novel = info_->key;
    wait.chapter = info_->chapter;
    if (continueBtn != nullptr && continueBtn->sceneObject().activeSelf()) {
        wait.controls.push_back(&continueBtn->sceneObject().rectTransform());
    }
    if (closeBtn != nullptr) {
        wait.controls.push_back(&closeBtn->sceneObject().rectTransform());
    }
    waits->Post(this, std::move(wait));
}

// The wait holds pointers to the button rectangles of this window, so it is withdrawn here too,
// for a window destroyed without a Hide.
void NovelWindow::OnDestroy() {
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
}

void NovelWindow::Hide(bool forceHide) {
    // From here on a key still in flight or an unanswered reset question no longer acts on this
    // window.
    ++generation_;
    shown_ = false;
    if (waits != nullptr) {
        waits->Withdraw(this);
    }
    Unsubscribe();
    SetRestartOpen(false);
    // Restores the panel only if Show switched it, so a Hide without a Show doesn't disturb states
    // set by others.
    if (panelPushed_ && resourcesPanel != nullptr) {
        resourcesPanel->PopStateAll();
    }
    panelPushed_ = false;
    InteractableWindowBase::Hide(forceHide);
}

void NovelWindow::CloseWindow() {
    if (isActive()) {
        Hide(false);
    }
}

void NovelWindow::OnHide() {
    texture_.Clear();
    InteractableWindowBase::OnHide();
}

void NovelWindow::OnDisable() { texture_.Unload(); }

// Starts at once when no key is needed, shows a message when the player has none, and otherwise
// plays the key's flight. The key is only checked here; HideAndStart spends it, so a flight cut
// short costs nothing.
void NovelWindow::OnContinue() {
    // A second tap during the flight ends here, because the window isn't interactable until the
    // key lands.
    if (!info_ || !isInteractable()) {
        return;
    }
    if (!info_->keyRequired) {
        HideAndStart();
        return;
    }
    if (user == nullptr) {
        return;
    }
    if (!User::ResourceUtil::HasCount(user->keys(), 1)) {
        if (messageWindow != nullptr) {
            // Rounded up: the wait never reads 0:00 while a key is still to come.
            const auto left = std::chrono::ceil<std::chrono::seconds>(user->keys().recoverTimeLeft());
            messageWindow->Show(NoKeyMessage(left.count()), Local::Tr("Ok"), nullptr);
        }
        return;
    }
    // Set before the call, as FlyKey may run the callback at once, and the callback sets it back.
    SetInteractable(false);
    FlyKey([this, alive = LivenessToken(), shown = generation_] {
        // If the window was destroyed, hidden or shown anew meanwhile, nothing starts and no key
        // is spent. The next successful Show makes the window interactable again.
        if (alive.expired() || shown != generation_) {
            return;
        }
        SetInteractable(true);
        HideAndStart();
    });
}

// Flies the key from the resource panel if there is one, else with the window's own key object.
// Without a target or an animated object it calls `onLanded` straight away, so a missing visual
// never blocks the start.
void NovelWindow::FlyKey(std::function<void()> onLanded) {
    if (continueKey == nullptr) {
        onLanded();
        return;
    }
    if (resourcesPanel != nullptr) {
        resourcesPanel->keysIcon().CreateFlyParticle(continueKey->rectTransform(), true, KEY_FLY_TIME,
                                                     std::move(onLanded));
        return;
    }
    auto* animated = flyingKey != nullptr ? flyingKey->GetComponent<Animation::AnimatedObject>() : nullptr;
    if (animated == nullptr) {
        onLanded();
        return;
    }
    // Without the panel the key comes from the top right corner of the screen, where its icon
    // usually sits.
    Engine::Vec3 corners[4];
    sceneObject().rectTransform().GetWorldCorners(corners);
    // Corner 2 is the top right one; the start lies MARGIN inside it on both axes.
    const Engine::Vec3 start{corners[2].x - Theme::MARGIN, corners[2].y - Theme::MARGIN, 0};
    const Engine::Vec3 end = continueKey->rectTransform().position();
    flyingKey->SetActive(true);
    animated->PlayOneShot(KEY_FLY_TIME,
                          [key = flyingKey, landed = std::move(onLanded)] {
                              // Hidden before `landed` runs, since that call may close the window
                              // and start the novel.
                              key->SetActive(false);
                              landed();
                          },
                          {std::make_shared<Animation::Modifiers::WaveMotion>(start, end, false)});
}

void NovelWindow::HideAndStart() {
    if (!info_) {
        return;
    }
    // The deciding check: the balance or the record may have changed during the flight. If the key
    // can't be spent, the window stays open and nothing starts.
    if (info_->keyRequired && (user == nullptr || !user->keys().Consume(1))) {
        return;
    }
    // Copied so that the record handed on stays the same even if `prepareLoad` leads to another
    // Show, which replaces `info_`.
    const Server::NovelInfo novel = *info_;
    Hide(false);
    if (prepareLoad) {
        prepareLoad(novel);
    }
}

bool NovelWindow::restartOpen() const { return restartState && restartState->isActive(); }

void NovelWindow::SetRestartOpen(bool open) {
    if (restartState) {
        restartState->SetActive(open);
    }
    if (restartVarsImage != nullptr) {
        restartVarsImage->color = open ? Theme::TOGGLE_ON : Theme::ICON;
    }
}

void NovelWindow::OnRestartVars() { SetRestartOpen(!restartOpen()); }

void NovelWindow::OnRestartFull() { AskReset(true); }

void NovelWindow::OnRestartChapter() { AskReset(false); }

// Asks first, then resets the whole novel or only the current chapter. Without a confirm window
// nothing is reset.
void NovelWindow::AskReset(bool full) {
    if (!info_ || confirmWindow == nullptr) {
        return;
    }
    const char* question =
        full ? "Are you sure you want to reset the novel?" : "Are you sure you want to reset the chapter?";
    confirmWindow->Show(
        Local::Tr(question), Local::Tr("Yes"), Local::Tr("No"),
        [this, full, alive = LivenessToken(), shown = generation_](folio::UI::DialogueWindow::Result result) {
            // `alive` is tested first because the later conditions read members of the window.
            // Only a Yes given in the same showing counts, so an old question can't reset a novel
            // opened since.
            if (alive.expired() || shown != generation_ || result != folio::UI::DialogueWindow::Result::Yes || !info_) {
                return;
            }
            SetRestartOpen(false);
            // Blocks further taps until the server has answered.
            SetInteractable(false);
            const std::string key = shownKey();
            // For a tester the hook matching the choice also runs, with the current chapter's
            // number when only that is reset; either hook may be unset.
            if (user != nullptr && user->isTester()) {
                if (full && clearNovelPaths) {
                    clearNovelPaths(key);
                } else if (!full && clearChapterPath) {
                    clearChapterPath(key, info_->chapter);
                }
            }
            // No answer will come to unlock the window, so it is done here.
            if (requests == nullptr) {
                SetInteractable(true);
                return;
            }
            // Success or failure, the answer just unlocks the window. The texts change only when a
            // new record arrives through ShowInfo.
            Server::NovelSavesRequest::RequestReset(*requests, key, full, [this, alive](bool) {
                if (!alive.expired()) {
                    SetInteractable(true);
                }
            });
        });
}

void NovelWindow::ShowSaves() {
    if (info_ && savesWindow) {
        savesWindow(shownKey());
    }
}

void NovelWindow::Unsubscribe() {
    // The list may be gone already, in which case its subscriptions went with it. Zeroing the
    // handle lets Show and Hide both call this without removing twice.
    if (updateHandle_ != 0 && novelList != nullptr && !listAlive_.expired()) {
        novelList->onNovelUpdate.Remove(updateHandle_);
    }
    updateHandle_ = 0;
}

NovelWindow& BuildNovelWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin) {
    using namespace folio::UI::Build;
    namespace SkinSprites = folio::UI::SkinSprites;
    // Each top below is worked out from the row above it, so changing one height shifts everything
    // under it and the panel's own height as well.
    constexpr float DESCRIPTION_HEIGHT = 120;
    constexpr float PANEL_WIDTH = 640;
    constexpr float INNER = PANEL_WIDTH - 2 * Theme::PADDING;
    constexpr float TITLE_TOP = Theme::PADDING;
    constexpr float TITLE_HEIGHT = 56;
    constexpr float PICTURE_TOP = TITLE_TOP + TITLE_HEIGHT + Theme::SPACING;
    constexpr float PICTURE_HEIGHT = 560;
    constexpr float CHAPTER_TOP = PICTURE_TOP + PICTURE_HEIGHT + Theme::SPACING;
    constexpr float CHAPTER_HEIGHT = 48;
    constexpr float TEXT_TOP = CHAPTER_TOP + CHAPTER_HEIGHT + 8;
    // A row for the rewarded key advertisement, above the buttons.
    constexpr float ADS_TOP = TEXT_TOP + DESCRIPTION_HEIGHT + Theme::SPACING;
    constexpr float BUTTONS_TOP = ADS_TOP + NovelWindow::ADS_KEY_HEIGHT + Theme::SPACING;
    constexpr Vec2 PANEL{640, BUTTONS_TOP + Theme::BUTTON_HEIGHT + Theme::PADDING};
    constexpr float ROUND = Theme::BUTTON_HEIGHT;
    // Open, the restart panel covers the chapter's lines down to the advertisement row.
    constexpr float RESTART_HEIGHT = ADS_TOP - Theme::SPACING - CHAPTER_TOP;
    constexpr float RESET_GAP = 12;
    // Two buttons share the height left by three gaps. The restart panel is 48 + 8 + 120 = 176
    // high, so each button gets (176 - 36) / 2 = 70.
    constexpr float RESET_HEIGHT = (RESTART_HEIGHT - 3 * RESET_GAP) / 2;
    constexpr float KEY_MARK = 44;

    WindowParts parts = Window(parent, "NovelWindow", skin, PANEL);
    Engine::SceneObject& panel = *parts.panel;
    auto& window = parts.root->AddComponent<NovelWindow>();
    window.windowAO = parts.animated;
    window.interactableGroup = parts.group;

    // Narrowed by an icon button's width on both sides, which leaves room for the corner buttons
    // and keeps the title centred.
    window.title = &Write(Place(panel, "Title", Theme::PADDING + Theme::ICON_BUTTON, TITLE_TOP,
                                INNER - 2 * Theme::ICON_BUTTON, TITLE_HEIGHT),
                          "", Theme::FONT_TITLE, Engine::TextAnchor::MiddleCenter);
    window.title->SetWrapping(false);
    window.title->SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_TITLE);
    window.closeBtn = IconButton(Place(panel, "Close", PANEL.x - Theme::SPACING - Theme::ICON_BUTTON, Theme::SPACING,
                                       Theme::ICON_BUTTON, Theme::ICON_BUTTON),
                                 skin, SkinSprites::CLOSE)
                          .button;

    Engine::SceneObject& frame = Place(panel, "Picture", Theme::PADDING, PICTURE_TOP, INNER, PICTURE_HEIGHT);
    SlicedPanel(frame, skin, SkinSprites::PLATE, Theme::PLATE);
    // Inset by 8 on each side so the frame's edge stays visible around the picture.
    window.coverImage = &Paint(Stretch(frame, "Image", {8, 8, 8, 8}), Theme::PLATE);

    window.chapterText = &Write(Place(panel, "Chapter", Theme::PADDING, CHAPTER_TOP, INNER, CHAPTER_HEIGHT), "",
                                Theme::FONT_BODY, Engine::TextAnchor::MiddleLeft);
    window.chapterText->SetWrapping(false);
    window.description = &Write(Place(panel, "Description", Theme::PADDING, TEXT_TOP, INNER,
                                      DESCRIPTION_HEIGHT),
                                "", Theme::FONT_SMALL, Engine::TextAnchor::UpperLeft, Theme::TEXT_MUTED);
    window.description->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);

    window.adsKeySlot = &Place(panel, "AdsKey", Theme::PADDING, ADS_TOP, INNER, NovelWindow::ADS_KEY_HEIGHT);

    // The restart panel hangs from the top of the chapter line: closed it sits above it,
    // invisible; open it covers the chapter's text.
    Engine::SceneObject& restart =
        Anchor(panel, "Restart", {0, 1}, {1, 1}, {0.5f, 0}, {0, -CHAPTER_TOP}, {-2 * Theme::PADDING, RESTART_HEIGHT});
    // Takes the taps that miss its buttons, so they don't reach what the open panel covers.
    SlicedPanel(restart, skin, SkinSprites::PANEL, Theme::PANEL).raycastTarget = true;
    auto& restartGroup = restart.AddComponent<Engine::CanvasGroup>();
    // Closed, the panel lies over the picture, so it must start invisible and let taps through.
    restartGroup.SetAlpha(0);
    restartGroup.SetInteractable(false);
    restartGroup.SetBlocksRaycasts(false);
    // OnInitAnimations looks for this component; without it the panel could not be opened.
    restart.AddComponent<Animation::AnimatedObject>();
    window.restartObj = &restart;
    ButtonParts full = Button(
        Place(restart, "ResetNovel", RESET_GAP, RESET_GAP, INNER - 2 * RESET_GAP, RESET_HEIGHT), skin,
        Local::Tr("Reset the novel"), SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    // The first button spans 12 to 82 and this one 94 to 164, leaving the last gap of 12 below.
    ButtonParts chapter =
        Button(Place(restart, "ResetChapter", RESET_GAP, 2 * RESET_GAP + RESET_HEIGHT, INNER - 2 * RESET_GAP, RESET_HEIGHT),
               skin, Local::Tr("Reset the chapter"), SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    window.restartFullBtn = full.button;
    window.restartChapterBtn = chapter.button;
    // The key stored with a label must be the text the button was built with, since Show
    // translates it again.
    window.fixedTexts.emplace_back(full.label, "Reset the novel");
    window.fixedTexts.emplace_back(chapter.label, "Reset the chapter");

    // The button row: the restart toggle (its bar lights while the panel is open) and continue.
    constexpr float TOGGLE_WIDTH = 180;
    ButtonParts toggle = Button(Place(panel, "RestartToggle", Theme::PADDING, BUTTONS_TOP, TOGGLE_WIDTH, ROUND), skin,
                                Local::Tr("Restart"), SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    window.restartVarsBtn = toggle.button;
    window.fixedTexts.emplace_back(toggle.label, "Restart");
    window.restartVarsImage = &Paint(Anchor(toggle.button->sceneObject(), "Open", {0, 0}, {1, 0}, {0.5f, 0},
                                            {0, 14}, {-2 * Theme::SPACING - 8, 6}),
                                     Theme::ICON);
    const float continueLeft = Theme::PADDING + TOGGLE_WIDTH + Theme::SPACING;
    // Takes the width the toggle leaves free. Its label starts empty because ShowInfo writes
    // "Start" or "Continue".
    ButtonParts go = Button(Place(panel, "Continue", continueLeft, BUTTONS_TOP, INNER - TOGGLE_WIDTH - Theme::SPACING,
                                  Theme::BUTTON_HEIGHT),
                            skin, "");
    window.continueBtn = go.button;
    window.continueText = go.label;
    window.continueKey = &Anchor(go.button->sceneObject(), "Key", {1, 0.5f}, {1, 0.5f}, {1, 0.5f},
                                 {-Theme::SPACING - 8, 0}, {KEY_MARK, KEY_MARK});
    Picture(*window.continueKey, skin, SkinSprites::KEY, Theme::BUTTON_PAID);
    // Testers' saved states, opposite the close button.
    ButtonParts saves = Button(Place(panel, "Saves", Theme::SPACING, Theme::SPACING, Theme::ICON_BUTTON + 16,
                                     Theme::ICON_BUTTON),
                               skin, Local::Tr("Saves"), SkinSprites::BUTTON, Theme::BUTTON_SECONDARY);
    window.savesBtn = saves.button;
    window.fixedTexts.emplace_back(saves.label, "Saves");
    // Hidden until ShowInfo finds a tester and a saves window.
    saves.button->sceneObject().SetActive(false);

    // Hangs from the root, not the panel, because its flight begins near the screen's corner.
    Engine::SceneObject& flying = Centre(*parts.root, "FlyingKey", 0.5f, 0.5f, {KEY_MARK, KEY_MARK});
    Picture(flying, skin, SkinSprites::KEY, Theme::BUTTON_PAID);
    flying.AddComponent<Animation::AnimatedObject>();
    flying.SetActive(false);
    window.flyingKey = &flying;

    // Last, because it connects only the buttons already set.
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI
