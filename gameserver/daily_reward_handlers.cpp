// Daily rewards: one reward per server day (midnight UTC). Taking rewards on consecutive days
// walks the sequence and wraps after its last day; missing a day starts it again at day 1.

#include "gameserver/request_error.h"
#include "gameserver/server_time.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

struct DailyState {
    int32_t day = 0;  // from 1; 0 when there is no sequence
    bool hasReward = false;
};

DailyState LoadDailyState(RequestContext& context) {
    const auto count = static_cast<int32_t>(context.content().dailyRewards.size());
    if (count == 0) {
        return {};
    }
    Statement query =
        context.db().Prepare("SELECT day, last_claim_day FROM daily_rewards WHERE uid = ?");
    query.Bind(1, context.User().uid);
    const int64_t today = DayNumber(context.now);
    if (!query.Step()) {
        return {1, true};
    }
    const auto lastDay = static_cast<int32_t>(query.Int(0));
    const int64_t lastClaim = query.Int(1);
    if (lastClaim == today) {
        return {lastDay, false};
    }
    if (lastClaim == today - 1) {
        return {lastDay % count + 1, true};
    }
    return {1, true};
}

Json DailyRecord(RequestContext& context) {
    const DailyState state = LoadDailyState(context);
    Json rewards = Json::array();
    for (const RewardItems& items : context.content().dailyRewards) {
        rewards.push_back(ItemsObject(items));
    }
    return Json{{"day", state.day}, {"has_reward", state.hasReward}, {"rewards", rewards}};
}

void Info(RequestContext& context) { context.answer.Set(DailyRecord(context)); }

void Apply(RequestContext& context) {
    const DailyState state = LoadDailyState(context);
    if (state.day == 0) {
        Refuse("There are no daily rewards");
    }
    // Taken today already: a resend whose answer was lost (or a second tap) gets today's
    // answer again and nothing more.
    if (!state.hasReward) {
        PushUserInfo(context);
        context.answer.Push("dailyrewards_info", DailyRecord(context));
        context.answer.Set(Json{{"day", state.day}});
        return;
    }
    GrantItems(context, context.User().uid,
               context.content().dailyRewards[static_cast<size_t>(state.day - 1)]);
    Statement upsert = context.db().Prepare(
        "INSERT INTO daily_rewards (uid, day, last_claim_day) VALUES (?, ?, ?) ON CONFLICT (uid) "
        "DO UPDATE SET day = excluded.day, last_claim_day = excluded.last_claim_day");
    upsert.Bind(1, context.User().uid).Bind(2, int64_t{state.day}).Bind(3, DayNumber(context.now));
    upsert.Run();
    PushUserInfo(context);
    context.answer.Push("dailyrewards_info", DailyRecord(context));
    context.answer.Set(Json{{"day", state.day}});
}

}  // namespace

void AddDailyRewardHandlers(Router& router) {
    router.Add("dailyrewards_info", true, Info);
    router.Add("dailyreward_apply", true, Apply);
}

}  // namespace folio::GameServer
