#pragma once
// The daily reward window: the strip of reward days with today's marked, the pointers at
// today and tomorrow. It claims today's reward as it opens; a tap anywhere asks it to close,
// which happens once the tap and the server's answer have both come: today's rewards fly into
// the panel and the window goes as the first lands (at once when the claim failed or today
// pays nothing). The panel's counts stay frozen until then.

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "server/message_support.h"
#include "ui/window_base.h"

namespace folio::Engine {
class Button;
class CanvasGroup;
class Label;
class SceneObject;
}  // namespace folio::Engine

namespace folio::UI {
class IResourcesPanel;
class PlayerWaits;
class Skin;
}  // namespace folio::UI
namespace folio::User {
class DailyRewards;
}

namespace folio::Menu::UI {

class DailyRewardItem final : public Engine::Component {
public:
    DailyRewardItem() : Component(Engine::Tick::None) {}
    Engine::CanvasGroup* canvasGroup = nullptr;
    Engine::SceneObject* inactiveView = nullptr;
    Engine::SceneObject* activeView = nullptr;
    Engine::Label* dayText = nullptr;
    Engine::Label* mainItem = nullptr;
    Engine::Label* sideItem = nullptr;
    std::string mainItemFormat = "<sprite={0}>{1}";
    std::string sideItemFormat = "+{1}<sprite={0}>";

    void Init(bool isActive, int32_t mainItemCount, const std::string& mainItemType, int32_t sideItemCount,
              const std::string& sideItemType);
};

class DailyRewardWindow final : public folio::UI::WindowBase {
public:
    static constexpr const char* SCREEN_NAME = "daily_reward";
    static constexpr float FLY_TIME = 0.5f;
    static constexpr float INACTIVE_ALPHA = 0.6f;

    folio::UI::IResourcesPanel* resources = nullptr;
    User::DailyRewards* dailyRewards = nullptr;
    // Makes one day item under `itemsRoot`.
    std::function<DailyRewardItem&(Engine::SceneObject& itemsRoot)> itemTemplate;
    Engine::SceneObject* itemsRoot = nullptr;
    std::vector<Engine::Vec2> dayPoses;
    Engine::SceneObject* currentDayPointer = nullptr;
    Engine::SceneObject* nextDayPointer = nullptr;
    Engine::Button* tapArea = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;

    void Init();
    void Show();
    void Hide(bool forceHide) override;
    void OnHide() override;
    void OnTap();

    bool hideRequested() const { return hideRequested_; }
    const std::optional<bool>& rewardResponse() const { return rewardResponse_; }
    DailyRewardItem* activeItem() const { return activeItem_; }
    const std::vector<DailyRewardItem*>& items() const { return items_; }

private:
    void TryHide();

    bool hideRequested_ = false;
    bool flying_ = false;
    std::optional<bool> rewardResponse_;
    DailyRewardItem* activeItem_ = nullptr;
    Server::RewardItems rewards_;
    std::vector<DailyRewardItem*> items_;
    // Changes with every show, so a late answer of an earlier show is ignored.
    uint64_t showSerial_ = 0;
};

struct DailyRewardServices {
    folio::UI::IResourcesPanel* resources = nullptr;
    User::DailyRewards* dailyRewards = nullptr;
    folio::UI::PlayerWaits* waits = nullptr;
};

DailyRewardWindow& BuildDailyRewardWindow(Engine::SceneObject& parent, const folio::UI::Skin& skin,
                                          const DailyRewardServices& services);

}  // namespace folio::Menu::UI
