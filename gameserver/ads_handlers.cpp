// Rewarded ads: each placement allows a number of views per period (the period starts with
// its first view) with a pause between two views. The reward is granted here, on the
// client's confirmation that the ad was watched to the end.

#include <algorithm>

#include "gameserver/request_error.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

// One user's view count and times for one placement, on the same clock as context.now. All zeros
// stands for a user with no stored row, and lastView 0 means no view so far.
struct PlacementState {
    int64_t used = 0;
    int64_t periodStart = 0;
    int64_t lastView = 0;
};

// An ended period zeroes only `used`, and only in the returned copy; the row keeps its old values
// until Confirm writes it. lastView is kept, so the pause between views still holds across the
// change of period.
PlacementState LoadState(RequestContext& context, const AdPlacement& placement) {
    Statement query = context.db().Prepare(
        "SELECT used, period_start, last_view FROM ad_views WHERE uid = ? AND placement = ?");
    query.Bind(1, context.User().uid).Bind(2, placement.name);
    PlacementState state;
    if (query.Step()) {
        state = {query.Int(0), query.Int(1), query.Int(2)};
        // With periodStart 1000 and renewSeconds 600 the period still runs at 1599 and is over at
        // 1600.
        if (state.periodStart + placement.renewSeconds <= context.now) {
            state.used = 0;
        }
    }
    return state;
}

int64_t Attempts(const AdPlacement& placement, const PlacementState& state) {
    // Clamped because maxAttempts comes from the content and may be lower than what a row has
    // already counted: 5 used of 3 gives 0, not -2, and Confirm compares with exactly 0.
    return std::max<int64_t>(0, placement.maxAttempts - state.used);
}

int64_t Cooldown(RequestContext& context, const AdPlacement& placement,
                 const PlacementState& state) {
    return state.lastView == 0
               ? 0
               : std::max<int64_t>(0, state.lastView + placement.cooldownSeconds - context.now);
}

Json AdsRecord(RequestContext& context) {
    Json placements = Json::object();
    for (const AdPlacement& placement : context.content().adPlacements) {
        const PlacementState state = LoadState(context, placement);
        // `used` above 0 means LoadState found the period still running, so the time left is
        // positive. Without a view no period has begun, and the full length is shown.
        const int64_t renew = state.used > 0
                                  ? state.periodStart + placement.renewSeconds - context.now
                                  : placement.renewSeconds;
        placements[placement.name] = Json{{"attempts", Attempts(placement, state)},
                                          {"max_attempts", placement.maxAttempts},
                                          {"timer", Cooldown(context, placement, state)},
                                          {"drop_timer", renew},
                                          {"items", ItemsObject(placement.items)}};
    }
    return Json{{"placements", std::move(placements)}};
}

void Info(RequestContext& context) { context.answer.Set(AdsRecord(context)); }

void Confirm(RequestContext& context) {
    const std::string& name = context.params.Text("placement", 64);
    const AdPlacement* placement = context.content().FindPlacement(name);
    if (!placement) {
        Refuse("There is no ad placement '" + name + "'");
    }
    PlacementState state = LoadState(context, *placement);
    if (Attempts(*placement, state) == 0) {
        Refuse("No more rewarded ads for now. Come back later.");
    }
    if (Cooldown(context, *placement, state) > 0) {
        Refuse("The next rewarded ad is not ready yet");
    }
    // LoadState gives 0 both for a missing row and for an ended period; either way this view opens
    // a new period.
    if (state.used == 0) {
        state.periodStart = context.now;
    }
    ++state.used;
    state.lastView = context.now;
    Statement upsert = context.db().Prepare(
        "INSERT INTO ad_views (uid, placement, used, period_start, last_view) VALUES (?, ?, ?, ?, "
        "?) ON CONFLICT (uid, placement) DO UPDATE SET used = excluded.used, period_start = "
        "excluded.period_start, last_view = excluded.last_view");
    upsert.Bind(1, context.User().uid)
        .Bind(2, placement->name)
        .Bind(3, state.used)
        .Bind(4, state.periodStart)
        .Bind(5, state.lastView);
    upsert.Run();
    GrantItems(context, context.User().uid, placement->items);
    PushUserInfo(context);
    // Loaded again after the upsert, so the pushed record carries the new count and pause.
    context.answer.Push("ads_info", AdsRecord(context));
    context.answer.Set(Json{{"placement", placement->name}});
}

}  // namespace

void AddAdsHandlers(Router& router) {
    router.Add("ads_info", true, Info);
    router.Add("ads_reward_confirm", true, Confirm);
}

}  // namespace folio::GameServer
