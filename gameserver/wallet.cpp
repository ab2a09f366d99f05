/*
 * Keeps the gem and key balances in the account's row and the unlimited-key period in a separate
 * modifiers row. LoadWallet is the way in for reads and changes alike: it locks the account, adds
 * the keys that have come due and returns a copy. Spending, taking and granting change that copy
 * and store it whole, so each change needs a fresh load before it. Time is measured against
 * context.now throughout.
 */
#include "gameserver/wallet.h"

#include <algorithm>

#include "gameserver/accounts.h"
#include "gameserver/request_error.h"
#include "gameserver/server_time.h"

namespace folio::GameServer {

namespace {

// GrantItems cuts gems and keys off at this balance; what exceeds it is lost.
constexpr int64_t MAX_BALANCE = 1'000'000'000;

// Writes all three fields at once, so a wallet loaded before another change would undo that
// change.
void StoreWallet(RequestContext& context, int64_t uid, const Wallet& wallet) {
    Statement update =
        context.db().Prepare("UPDATE accounts SET gems = ?, keys = ?, key_anchor = ? WHERE uid = ?");
    update.Bind(1, wallet.gems).Bind(2, wallet.keys).Bind(3, wallet.keyAnchor).Bind(4, uid);
    update.Run();
}

// Returns 0 when there is no row. The end of a past period is returned as it is, so callers must
// compare the result with context.now.
int64_t InfiniteKeysEnd(RequestContext& context, int64_t uid) {
    Statement query = context.db().Prepare(
        "SELECT end_time FROM modifiers WHERE uid = ? AND resource = 'key' AND type = 'infinite'");
    query.Bind(1, uid);
    return query.Step() ? query.Int(0) : 0;
}

}  // namespace

Wallet LoadWallet(RequestContext& context, int64_t uid) {
    // Read to be written: the account stays locked to the end of the request (requests
    // without a signed-in user reach here unlocked).
    context.db().LockAccount(uid);
    Statement query =
        context.db().Prepare("SELECT gems, keys, key_anchor FROM accounts WHERE uid = ?");
    query.Bind(1, uid);
    if (!query.Step()) {
        throw RequestError(ErrorCode::Server, "The account is missing");
    }
    Wallet wallet{query.Int(0), query.Int(1), query.Int(2)};
    const Economy& economy = context.content().economy;
    const int64_t before = wallet.keys;
    const int64_t anchorBefore = wallet.keyAnchor;
    // At or above the maximum no waiting time builds up: the anchor moves along with the clock.
    if (wallet.keys >= economy.keyMax) {
        wallet.keyAnchor = context.now;
    } else {
        // Only whole periods count, and the remainder carries over. With a maximum of 5, a period
        // of 3600, 2 keys, anchor 1000 and now 9000, 8000 / 3600 gives 2 keys: the wallet holds 4
        // and the anchor becomes 8200, leaving 800 seconds towards the next key. A clock behind
        // the anchor restores nothing.
        const int64_t restored = std::max<int64_t>(0, context.now - wallet.keyAnchor) /
                                 economy.keyRestoreSeconds;
        if (restored > 0) {
            wallet.keys = std::min<int64_t>(economy.keyMax, wallet.keys + restored);
            wallet.keyAnchor = wallet.keys >= economy.keyMax
                                   ? context.now
                                   : wallet.keyAnchor + restored * economy.keyRestoreSeconds;
        }
    }
    // A full wallet is also written whenever time has passed, because its anchor has moved.
    if (wallet.keys != before || wallet.keyAnchor != anchorBefore) {
        StoreWallet(context, uid, wallet);
    }
    return wallet;
}

// A price equal to the balance is accepted and leaves 0 gems.
void SpendGems(RequestContext& context, int64_t uid, int64_t price) {
    Wallet wallet = LoadWallet(context, uid);
    if (wallet.gems < price) {
        Refuse("Not enough gems: this costs " + std::to_string(price) + " and you have " +
               std::to_string(wallet.gems));
    }
    wallet.gems -= price;
    StoreWallet(context, uid, wallet);
}

// The unlimited period is checked first, so it opens chapters even with no keys and leaves the
// balance untouched.
void TakeKey(RequestContext& context, int64_t uid) {
    if (InfiniteKeysEnd(context, uid) > context.now) {
        return;
    }
    Wallet wallet = LoadWallet(context, uid);
    if (wallet.keys < 1) {
        Refuse("You need a key to open this chapter. Keys come back with time.");
    }
    if (wallet.keys >= context.content().economy.keyMax) {
        // The restore period starts when the keys drop below the maximum.
        wallet.keyAnchor = context.now;
    }
    --wallet.keys;
    StoreWallet(context, uid, wallet);
}

// Items with other names are skipped without an error. Gems and keys gather in the loaded copy and
// are stored once after the loop, while unlimited time is written at once.
void GrantItems(RequestContext& context, int64_t uid, const RewardItems& items) {
    Wallet wallet = LoadWallet(context, uid);
    for (const auto& [key, amount] : items) {
        if (key == "gem" || key == "gems") {
            wallet.gems = std::min(MAX_BALANCE, wallet.gems + amount);
        } else if (key == "key" || key == "keys") {
            wallet.keys = std::min(MAX_BALANCE, wallet.keys + amount);
        } else if (key == "infinite_keys") {
            // Unlimited time adds to what is left of a running period.
            const int64_t from = std::max(context.now, InfiniteKeysEnd(context, uid));
            // One row per user holds the period. With now 4000 and 600 seconds granted, an end of
            // 5000 becomes 5600, while an end of 3000 has passed and gives 4600.
            Statement upsert = context.db().Prepare(
                "INSERT INTO modifiers (uid, resource, type, end_time) VALUES (?, 'key', "
                "'infinite', ?) ON CONFLICT (uid, resource, type) DO UPDATE SET end_time = "
                "excluded.end_time");
            upsert.Bind(1, uid).Bind(2, from + amount);
            upsert.Run();
        }
    }
    StoreWallet(context, uid, wallet);
}

Json UserInfoRecord(RequestContext& context, int64_t uid) {
    const Wallet wallet = LoadWallet(context, uid);
    const Economy& economy = context.content().economy;
    // Seconds until the next key: with a period of 3600, anchor 8200 and now 9000 it is 2800. A
    // full wallet shows the whole period.
    const int64_t keyTime = wallet.keys >= economy.keyMax
                                ? economy.keyRestoreSeconds
                                : economy.keyRestoreSeconds - (context.now - wallet.keyAnchor);
    Json keyMods = Json::array();
    if (const int64_t end = InfiniteKeysEnd(context, uid); end > context.now) {
        keyMods.push_back(Json{{"type", "infinite"}, {"time", end - context.now}});
    }
    Statement lang = context.db().Prepare("SELECT lang FROM accounts WHERE uid = ?");
    lang.Bind(1, uid);
    // The result needs no check, as LoadWallet has already thrown if the account is missing.
    lang.Step();
    Json record{{"gems", wallet.gems},
                {"keys", wallet.keys},
                {"key_max", economy.keyMax},
                {"key_time", std::max<int64_t>(0, keyTime)},
                {"key_restore", economy.keyRestoreSeconds},
                {"gem_mods", Json::array()},
                {"key_mods", keyMods},
                {"tomorrow", FormatUtc(NextMidnight(context.now))},
                {"is_tester", IsTester(context.state, uid)}};
    // A new account has no language until the player chooses one.
    if (!lang.Text(0).empty()) {
        record["lang"] = lang.Text(0);
    }
    return record;
}

// Call this after the request's changes are stored: the record is read from the database at this
// moment.
void PushUserInfo(RequestContext& context) {
    context.answer.Push("userinfo", UserInfoRecord(context, context.User().uid));
}

// If a name occurs twice, the last amount wins.
Json ItemsObject(const RewardItems& items) {
    Json object = Json::object();
    for (const auto& [key, amount] : items) {
        object[key] = amount;
    }
    return object;
}

}  // namespace folio::GameServer
