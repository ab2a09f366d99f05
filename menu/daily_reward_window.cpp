/*
 * Shows the strip of reward days, claims today's reward and plays its flight into the resource
 * panel. `Show` rebuilds the strip, freezes the panel's counts and sends the claim; the tap and
 * the answer then arrive in either order, and both lead to `TryHide`, which acts only when it has
 * the two. Late callbacks are sorted out by a liveness token and a show serial. The builder at the
 * end lays out the window and supplies the poses, pointers and item template that `Show` works
 * from.
 */
#include "menu/daily_reward_window.h"

#include "core/format.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/screen_wait.h"
#include "ui/build.h"
#include "ui/resource_counters.h"
#include "user/daily_rewards.h"
#include "user/local.h"

namespace folio::Menu::UI {

namespace Theme = folio::UI::Theme;
using namespace folio::UI::Build;

namespace {

// Every type other than "keys" counts as gems; `TryHide` picks the flying icon by the same test,
// so the two must change together.
int64_t SymbolOf(const std::string& type) {
    return type == "keys" ? folio::UI::SYMBOL_KEY : folio::UI::SYMBOL_GEM;
}

}  // namespace

void DailyRewardItem::Init(bool isActive, int32_t mainItemCount, const std::string& mainItemType,
                           int32_t sideItemCount, const std::string& sideItemType) {
    if (canvasGroup != nullptr) {
        canvasGroup->SetAlpha(isActive ? 1.0f : DailyRewardWindow::INACTIVE_ALPHA);
    }
    if (activeView != nullptr) {
        activeView->SetActive(isActive);
    }
    if (inactiveView != nullptr) {
        inactiveView->SetActive(!isActive);
    }
    if (mainItem != nullptr) {
        mainItem->SetText(Format(mainItemFormat, {SymbolOf(mainItemType), static_cast<int64_t>(mainItemCount)}));
    }
    if (sideItem != nullptr) {
        if (sideItemCount <= 0) {
            sideItem->SetText("");
        } else {
            // One of a kind needs no number: "+" and the symbol.
            const std::string count = sideItemCount == 1 ? "" : std::to_string(sideItemCount);
            sideItem->SetText(Format(sideItemFormat, {SymbolOf(sideItemType), std::string_view(count)}));
        }
    }
}

// Needs `tapArea` set first, and is meant to run once, since each call adds another listener.
void DailyRewardWindow::Init() {
    if (tapArea != nullptr) {
        tapArea->onClick.Add([this, alive = LivenessToken()] {
            if (!alive.expired()) {
                OnTap();
            }
        });
    }
}

void DailyRewardWindow::Show() {
    // A call while the window is up is ignored, so it can't send a second claim for the same
    // showing.
    if (dailyRewards == nullptr || isActive()) {
        return;
    }
    if (resources != nullptr) {
        resources->SetStateAll(true);
    }
    // A second show starts from an empty strip.
    for (DailyRewardItem* item : items_) {
        // `activeItem_` and `items_` point at these items, so both are cleared along with them.
        item->sceneObject().Destroy();
    }
    items_.clear();
    activeItem_ = nullptr;
    rewards_.clear();
    hideRequested_ = false;
    flying_ = false;
    // Empty means no answer yet, which `TryHide` must tell apart from a failed claim (false).
    rewardResponse_.reset();

    const int32_t day = dailyRewards->day();
    const auto& days = dailyRewards->commonRewards();
    for (size_t i = 0; i < days.size() && itemTemplate && itemsRoot != nullptr; ++i) {
        DailyRewardItem& item = itemTemplate(*itemsRoot);
        // `day` counts from 1 and `i` from 0: day 3 marks index 2.
        const bool today = day == static_cast<int32_t>(i) + 1;
        if (today) {
            activeItem_ = &item;
            rewards_ = days[i].items;
        }
        const auto& pairs = days[i].items;
        const std::string none;
        // The first pair fills the main text and the second the side text; further pairs aren't
        // shown. A missing pair is passed as count 0 with an empty type.
        item.Init(today, pairs.empty() ? 0 : pairs[0].second, pairs.empty() ? none : pairs[0].first,
                  pairs.size() > 1 ? pairs[1].second : 0, pairs.size() > 1 ? pairs[1].first : none);
        if (item.dayText != nullptr) {
            item.dayText->SetText(Format(Lang::Local::Tr("Day {0}"), {static_cast<int64_t>(i + 1)}));
        }
        if (i < dayPoses.size()) {
            item.rectTransform().SetAnchoredPosition(dayPoses[i]);
        }
        item.sceneObject().SetActive(true);
        items_.push_back(&item);
    }

    const int32_t n = static_cast<int32_t>(std::min(days.size(), dayPoses.size()));
    // A day outside the strip shows neither pointer.
    const bool inStrip = day >= 1 && n >= day;
    if (currentDayPointer != nullptr) {
        currentDayPointer->SetActive(inStrip);
        if (inStrip) {
            currentDayPointer->rectTransform().SetAnchoredPosition(dayPoses[day - 1]);
        }
    }
    if (nextDayPointer != nullptr) {
        const bool next = day >= 1 && day < n;
        nextDayPointer->SetActive(next);
        if (next) {
            // Poses count from 0, so index `day` is tomorrow: on day 3 of 7 it is the fourth pose.
            // On day 7 there is no tomorrow in the strip and the pointer stays hidden.
            nextDayPointer->rectTransform().SetAnchoredPosition(dayPoses[day]);
        }
    }

    BaseShow();
    // Up from the start and until the window has gone, so that nothing behind it looks
    // like the front-most wait while it shows or hides.
    PostScreenWait(waits, this, SCREEN_NAME, &sceneObject().rectTransform());
    if (resources != nullptr) {
        // The counts are frozen before the claim goes out, so that its result doesn't show up in
        // the panel ahead of the flight.
        resources->gemsIcon().SetPreview(true);
        resources->keysIcon().SetPreview(true);
    }
    const uint64_t serial = ++showSerial_;
    dailyRewards->ActivateReward([this, alive = LivenessToken(), serial](bool success) {
        // The token comes first, because reading `showSerial_` needs a living window. If the
        // window was closed and shown again, the answer to show 1 meets serial 2 and is dropped.
        if (alive.expired() || serial != showSerial_) {
            return;
        }
        rewardResponse_ = success;
        TryHide();
    });
}

void DailyRewardWindow::OnHide() {
    WithdrawScreenWait(waits, this);
    WindowBase::OnHide();
}

void DailyRewardWindow::OnTap() {
    if (!isActive()) {
        return;
    }
    // A tap before the answer isn't lost: the flag stays set and the answer's own call of
    // `TryHide` carries on from there.
    hideRequested_ = true;
    TryHide();
}

void DailyRewardWindow::TryHide() {
    // `flying_` keeps a second tap from launching the icons again; it stays set until the next
    // `Show`.
    if (!hideRequested_ || !rewardResponse_ || flying_ || !isActive()) {
        return;
    }
    // A failed claim, a day outside the strip or a day that pays nothing: no flight.
    if (!*rewardResponse_ || activeItem_ == nullptr || rewards_.empty() || resources == nullptr) {
        Hide(false);
        return;
    }
    flying_ = true;
    bool first = true;
    for (size_t i = 0; i < rewards_.size(); ++i) {
        folio::UI::IResourceCounter& icon =
            rewards_[i].first == "keys" ? resources->keysIcon() : resources->gemsIcon();
        // Each icon starts at the text that shows its pair.
        const Engine::Label* from = i == 0 ? activeItem_->mainItem : activeItem_->sideItem;
        const Engine::SceneObject& start = from != nullptr ? from->sceneObject() : activeItem_->sceneObject();
        std::function<void()> landed;
        // Only the first icon carries the callback. All of them get the same `FLY_TIME`, so one is
        // enough to close the window; with one on each, `Hide` could be called once per reward.
        if (first) {
            landed = [this, alive = LivenessToken(), serial = showSerial_] {
                if (!alive.expired() && serial == showSerial_ && isActive()) {
                    Hide(false);
                }
            };
            first = false;
        }
        icon.CreateFlyParticle(start.rectTransform(), false, FLY_TIME, std::move(landed));
    }
}

void DailyRewardWindow::Hide(bool forceHide) {
    // Tested before the base class hides, while the window still counts as active; on a window
    // that isn't up there is nothing to unfreeze or pop.
    if (isActive() && resources != nullptr) {
        resources->gemsIcon().SetPreview(false);
        resources->keysIcon().SetPreview(false);
        resources->PopStateAll();
    }
    WindowBase::Hide(forceHide);
}

namespace {

constexpr Vec2 ITEM{132, 176};
constexpr float ITEM_GAP = 16;
// A pointer's tag starts 6 units under its item and is 40 tall, 46 in all, so it fits in this gap
// and in the 48 units the builder adds below the second row.
constexpr float ROW_GAP = 60;
constexpr int PER_ROW = 4;
constexpr int DAYS = 7;
constexpr Color ACTIVE_DAY{1.0f, 0.91f, 0.62f, 1};

DailyRewardItem& BuildDayItem(Engine::SceneObject& root, const folio::UI::Skin& skin) {
    // Anchored at the strip's top left with the pivot in the middle, so a pose is the item's
    // centre, with y negative downwards.
    Engine::SceneObject& o = Anchor(root, "Day", {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, ITEM);
    auto& item = o.AddComponent<DailyRewardItem>();
    item.canvasGroup = &o.AddComponent<Engine::CanvasGroup>();
    Engine::SceneObject& inactive = Stretch(o, "Inactive");
    SlicedPanel(inactive, skin, folio::UI::SkinSprites::CARD, Theme::PLATE).color = Theme::PLATE;
    Engine::SceneObject& active = Stretch(o, "Active");
    SlicedPanel(active, skin, folio::UI::SkinSprites::CARD, ACTIVE_DAY).color = ACTIVE_DAY;
    item.inactiveView = &inactive;
    item.activeView = &active;
    item.dayText = &Write(Place(o, "DayText", 8, 10, ITEM.x - 16, 36), "", Theme::FONT_SMALL,
                          Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    item.mainItem = &Write(Place(o, "Main", 6, 52, ITEM.x - 12, 64), "", Theme::FONT_TITLE,
                           Engine::TextAnchor::MiddleCenter);
    item.mainItem->SetWrapping(false);
    item.mainItem->SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_TITLE);
    item.sideItem = &Write(Place(o, "Side", 6, 118, ITEM.x - 12, 44), "", Theme::FONT_BODY,
                           Engine::TextAnchor::MiddleCenter);
    item.sideItem->SetWrapping(false);
    item.sideItem->SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_BODY);
    o.SetActive(false);
    return item;
}

// Has the anchors, pivot and size of a day's item, so the same entry of `dayPoses` places both.
Engine::SceneObject& Pointer(Engine::SceneObject& root, const folio::UI::Skin& skin, std::string name,
                             std::string_view text, Color colour) {
    // A tag under the day's item, centred on its position.
    Engine::SceneObject& o = Anchor(root, std::move(name), {0, 1}, {0, 1}, {0.5f, 0.5f}, {}, ITEM);
    // The tag is 140 wide against 148 from one item to the next, so the tags of today and tomorrow
    // don't touch side by side.
    Engine::SceneObject& tag = Anchor(o, "Tag", {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, -6}, {ITEM.x + 8, 40});
    SlicedPanel(tag, skin, folio::UI::SkinSprites::BUTTON_PAID, colour).color = colour;
    Engine::Label& label = Write(Stretch(tag, "Text", {6, 2, 6, 2}), text, Theme::FONT_SMALL,
                                 Engine::TextAnchor::MiddleCenter, Theme::TEXT_ON_BUTTON);
    label.SetWrapping(false);
    label.SetAutoSize(true, Theme::FONT_MIN, Theme::FONT_SMALL);
    o.SetActive(false);
    return o;
}

}  // namespace

DailyRewardWindow& BuildDailyRewardWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                          const DailyRewardServices& services) {
    // The strip is 4 * 132 + 3 * 16 = 576 wide and 2 * 176 + 60 + 48 = 460 high, which makes the
    // window 760 high.
    const float stripWidth = PER_ROW * ITEM.x + (PER_ROW - 1) * ITEM_GAP;
    const float stripHeight = 2 * ITEM.y + ROW_GAP + 48;
    const Vec2 size{stripWidth + 2 * Theme::PADDING, 300 + stripHeight};
    WindowParts w = Window(parent, "DailyRewardWindow", skin, size);
    auto& window = w.root->AddComponent<DailyRewardWindow>();
    window.windowAO = w.animated;
    window.resources = services.resources;
    window.dailyRewards = services.dailyRewards;
    window.waits = services.waits;
    // A tap anywhere asks the window to close.
    window.tapArea = &w.root->AddComponent<Engine::Button>();

    Engine::Label& title = Write(Place(*w.panel, "Title", Theme::PADDING, Theme::PADDING, stripWidth, 56),
                                 Lang::Local::Tr("Daily reward title"), Theme::FONT_HEADLINE,
                                 Engine::TextAnchor::MiddleCenter);
    title.SetWrapping(false);
    title.SetAutoSize(true, Theme::FONT_BODY, Theme::FONT_HEADLINE);
    Write(Place(*w.panel, "Text", Theme::PADDING, Theme::PADDING + 64, stripWidth, 72),
          Lang::Local::Tr("Daily reward text"), Theme::FONT_BODY, Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED)
        .SetAutoSize(true, Theme::FONT_SMALL, Theme::FONT_BODY);

    Engine::SceneObject& items = Place(*w.panel, "Days", Theme::PADDING, Theme::PADDING + 160, stripWidth, stripHeight);
    window.itemsRoot = &items;
    // Four days on the first row, the rest centred on the second.
    for (int i = 0; i < DAYS; ++i) {
        const int row = i / PER_ROW;
        const int inRow = row == 0 ? PER_ROW : DAYS - PER_ROW;
        const int column = i % PER_ROW;
        // Day 6 (`i` = 5) is in row 1, column 1, with three in the row, 428 wide: x = 74 + 148 +
        // 66 = 288, the strip's middle, and y = 88 + 236 = 324.
        const float rowWidth = inRow * ITEM.x + (inRow - 1) * ITEM_GAP;
        const float x = (stripWidth - rowWidth) / 2 + column * (ITEM.x + ITEM_GAP) + ITEM.x / 2;
        const float y = ITEM.y / 2 + row * (ITEM.y + ROW_GAP);
        window.dayPoses.push_back({x, -y});
    }
    window.nextDayPointer = &Pointer(items, skin, "NextDay", Lang::Local::Tr("Daily reward tomorrow"),
                                     Theme::BUTTON_SECONDARY);
    window.currentDayPointer =
        &Pointer(items, skin, "CurrentDay", Lang::Local::Tr("Daily reward today"), Theme::BUTTON_PAID);
    // Called on every `Show`, long after the builder has returned, and holds `skin` by reference:
    // the skin must outlive the window.
    window.itemTemplate = [&skin](Engine::SceneObject& root) -> DailyRewardItem& {
        DailyRewardItem& item = BuildDayItem(root, skin);
        // Items go behind the pointers' tags.
        item.sceneObject().SetAsFirstSibling();
        return item;
    };
    Write(Place(*w.panel, "Hint", Theme::PADDING, size.y - Theme::PADDING - 48, stripWidth, 48),
          Lang::Local::Tr("Daily reward tap"), Theme::FONT_SMALL, Engine::TextAnchor::MiddleCenter, Theme::TEXT_MUTED);
    window.Init();
    return window;
}

}  // namespace folio::Menu::UI
