#pragma once
// Gems and keys of one account. Keys restore by themselves while below the maximum, one per
// restore period counted from the last restore (or from the moment they dropped below the
// maximum); an "infinite" key modifier makes opening chapters free until it ends. The user
// record the client shows is built here.

#include <cstdint>

#include "core/json.h"
#include "gameserver/content.h"
#include "gameserver/request_context.h"

namespace folio::GameServer {

struct Wallet {
    int64_t gems = 0;
    int64_t keys = 0;
    int64_t keyAnchor = 0;  // unix seconds the current restore period started
};

// Reads the account's wallet with the keys restored up to `now`, writing the restore back.
Wallet LoadWallet(RequestContext& context, int64_t uid);

// Takes `price` gems; refuses with code 2 when there are fewer.
void SpendGems(RequestContext& context, int64_t uid, int64_t price);
// Takes one key unless keys are unlimited; refuses with code 2 when there is none.
void TakeKey(RequestContext& context, int64_t uid);
// Adds a reward: gems, keys (above the maximum too) and unlimited-key time.
void GrantItems(RequestContext& context, int64_t uid, const RewardItems& items);

Json UserInfoRecord(RequestContext& context, int64_t uid);
// Adds the current user record to the answer as the pushed "userinfo".
void PushUserInfo(RequestContext& context);

// Reward items as a JSON object, in order.
Json ItemsObject(const RewardItems& items);

}  // namespace folio::GameServer
