/*
 * Resolves the identity in a request to an account uid, and creates and links the accounts behind
 * it. Device accounts are matched by a digest stored in their own row. Platform accounts reach a
 * uid through a link table, with their access tokens in a third table: LinkPlatformAccount issues
 * such a token and VerifyUser looks it up on later requests. VerifyPlatformToken deals with a
 * different token, the one a sign-in provider hands out.
 */
#include "gameserver/accounts.h"

#include <algorithm>
#include <charconv>

#include "gameserver/crypto.h"
#include "gameserver/id_token_verifier.h"
#include "gameserver/request_error.h"

namespace folio::GameServer {

namespace {

// This platform name selects the device check in VerifyUser; any other name goes to the platform
// token lookup.
constexpr std::string_view DEVICE_PLATFORM = "custom";
constexpr int64_t MAX_PLATFORM_TOKENS = 5;
// Shared by both kinds of account, and worded the same whether the uid is unknown or the token
// does not match.
constexpr std::string_view SIGN_IN_REFUSED =
    "Your sign-in is no longer valid. Restart the game to sign in again.";

std::string MemberText(const Json& user, const char* key) {
    const Json* member = FindMember(user, key);
    // A missing member, a non-string and a text above 256 bytes are refused alike. The dereference
    // below relies on Refuse not returning. Empty text passes here and is left to the later
    // checks.
    if (!member || !member->is_string() || member->get_ref<const std::string&>().size() > 256) {
        Refuse("The user identity is malformed");
    }
    return member->get<std::string>();
}

bool IsLanguageCode(std::string_view lang) {
    return lang.size() == 2 && std::all_of(lang.begin(), lang.end(),
                                           [](char c) { return c >= 'a' && c <= 'z'; });
}

std::optional<int64_t> ParseUid(std::string_view text) {
    int64_t uid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), uid);
    // The whole text must be a positive number: "42" gives 42, "42x" stops before the end, "-5"
    // parses but is not above zero, and a value too large for 64 bits reports an error.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || uid <= 0) {
        return std::nullopt;
    }
    return uid;
}

// Empty when the account is unknown, and also for an account whose language was never set, since
// new rows start with ''.
std::string StoredLanguage(ServerState& state, int64_t uid) {
    Statement query = state.db.Prepare("SELECT lang FROM accounts WHERE uid = ?");
    query.Bind(1, uid);
    return query.Step() ? query.Text(0) : std::string();
}

}  // namespace

bool IsGuidText(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Dashes follow the groups: 8 digits put the first at index 8, and each further group of 4
        // plus its dash adds 5, giving 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // Upper case is refused because the digest is taken over the text, so another spelling
        // would name another account.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

Account VerifyUser(ServerState& state, const RequestParams& params) {
    const Json user = params.Object("user", MAX_USER_BYTES);
    const std::string platform = MemberText(user, "platform");
    const std::string uidText = MemberText(user, "uid");
    const std::string token = MemberText(user, "token");
    std::optional<int64_t> uid;
    if (platform == DEVICE_PLATFORM) {
        uid = ParseUid(uidText);
        if (!uid || !IsGuidText(token)) {
            Refuse("The user identity is malformed");
        }
        if (!DeviceAccountMatches(state, *uid, token)) {
            Refuse(std::string(SIGN_IN_REFUSED));
        }
    } else {
        // Looked up by the token's digest, so no comparison depends on the secret itself.
        Statement query = state.db.Prepare(
            "SELECT a.uid FROM platform_tokens t JOIN platform_accounts a ON a.platform = "
            "t.platform AND a.sid = t.sid WHERE t.token_hash = ? AND t.platform = ? AND t.sid = ?");
        // For platform accounts the "uid" member carries the sid. Tokens are stored against
        // platform and sid rather than the uid, so after a re-link the older tokens lead to the
        // new uid.
        query.Bind(1, Sha256Hex(token)).Bind(2, platform).Bind(3, uidText);
        if (!query.Step()) {
            Refuse(std::string(SIGN_IN_REFUSED));
        }
        uid = query.Int(0);
    }
    Account account{*uid, ""};
    // A valid language in the request wins for this request and is not saved here. A missing or
    // malformed one is not an error; the stored one is used.
    const Json* lang = FindMember(user, "lang");
    if (lang && lang->is_string() && IsLanguageCode(lang->get_ref<const std::string&>())) {
        account.lang = lang->get<std::string>();
    } else {
        account.lang = StoredLanguage(state, *uid);
    }
    return account;
}

int64_t CreateDeviceAccount(ServerState& state, std::string_view guid, const Json& info,
                            int64_t now) {
    const Economy& economy = state.content.economy;
    Statement insert = state.db.Prepare(
        "INSERT INTO accounts (device_token_hash, created, device_info, gems, keys, key_anchor, lang) "
        "VALUES (?, ?, ?, ?, ?, ?, '') RETURNING uid");
    // `now` is bound twice, as the creation time and as the starting point of the key anchor. Only
    // the digest of the GUID reaches the database.
    insert.Bind(1, Sha256Hex(guid))
        .Bind(2, now)
        .Bind(3, info.dump())
        .Bind(4, int64_t{economy.startGems})
        .Bind(5, int64_t{economy.startKeys})
        .Bind(6, now);
    if (!insert.Step()) {
        throw DatabaseError("The new account has no uid");
    }
    return insert.Int(0);
}

std::optional<int64_t> FindDeviceAccount(ServerState& state, std::string_view guid) {
    Statement query = state.db.Prepare("SELECT uid FROM accounts WHERE device_token_hash = ?");
    // The same GUID gives the same digest, so equality in the query is enough to find the row.
    query.Bind(1, Sha256Hex(guid));
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.Int(0);
}

bool DeviceAccountMatches(ServerState& state, int64_t uid, std::string_view guid) {
    Statement query = state.db.Prepare("SELECT device_token_hash FROM accounts WHERE uid = ?");
    query.Bind(1, uid);
    // An account without a device digest matches no GUID, hence the null check before the
    // comparison.
    return query.Step() && !query.IsNull(0) &&
           ConstantTimeEquals(query.Text(0), Sha256Hex(guid));
}

std::string MakePlatformToken(std::string_view secret, std::string_view platform,
                              std::string_view sid, int64_t expiry) {
    const std::string expiryText = std::to_string(expiry);
    // The expiry appears in clear and under the HMAC, so changing it breaks the signature. For
    // expiry 1000 the result is "1000." followed by the digest of platform, sid and 1000 on
    // separate lines.
    return expiryText + "." +
           HmacSha256Hex(secret, std::string(platform) + "\n" + std::string(sid) + "\n" +
                                     expiryText);
}

bool VerifyPlatformToken(const ServerState& state, std::string_view platform,
                         std::string_view sid, std::string_view token, int64_t now) {
    // Three dot-separated parts: a signed identity token of the configured issuer.
    if (std::count(token.begin(), token.end(), '.') == 2) {
        // Without a configured identity token verifier, tokens of this form are refused.
        return state.idTokens && state.idTokens->Verify(token, sid);
    }
    if (!state.serviceSecret || state.serviceSecret->empty()) {
        return false;
    }
    const size_t dot = token.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    int64_t expiry = 0;
    const std::string_view expiryText = token.substr(0, dot);
    const auto [end, error] =
        std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry);
    // The part before the dot must be entirely a number. A token expiring at 1000 is accepted at
    // 999 and refused at 1000.
    if (error != std::errc() || end != expiryText.data() + expiryText.size() || expiry <= now) {
        return false;
    }
    // The whole token is rebuilt and compared, so only the exact spelling passes: an expiry
    // written "0100" parses as 100 but is rebuilt as "100".
    return ConstantTimeEquals(token, MakePlatformToken(*state.serviceSecret, platform, sid,
                                                       expiry));
}

std::optional<int64_t> FindPlatformAccount(ServerState& state, std::string_view platform,
                                           std::string_view sid) {
    Statement query =
        state.db.Prepare("SELECT uid FROM platform_accounts WHERE platform = ? AND sid = ?");
    query.Bind(1, platform).Bind(2, sid);
    if (!query.Step()) {
        return std::nullopt;
    }
    return query.Int(0);
}

std::string LinkPlatformAccount(ServerState& state, std::string_view platform,
                                std::string_view sid, int64_t uid, int64_t now) {
    // The pair of platform and sid is unique, so linking again replaces the uid instead of adding
    // a row.
    Statement upsert = state.db.Prepare(
        "INSERT INTO platform_accounts (platform, sid, uid) VALUES (?, ?, ?) "
        "ON CONFLICT (platform, sid) DO UPDATE SET uid = excluded.uid");
    upsert.Bind(1, platform).Bind(2, sid).Bind(3, uid);
    upsert.Run();
    // Each device signed in to the account keeps its own token; the oldest ones go.
    std::string token = RandomHex(32);
    Statement insert = state.db.Prepare(
        "INSERT INTO platform_tokens (token_hash, platform, sid, issued) VALUES (?, ?, ?, ?)");
    insert.Bind(1, Sha256Hex(token)).Bind(2, platform).Bind(3, sid).Bind(4, now);
    insert.Run();
    // Runs after the insert so that the new token counts towards the limit: with five stored, the
    // sixth pushes out the oldest. Tokens issued at the same time are ranked by rowid. Other
    // accounts' tokens are untouched, as both the delete and its subquery name this account.
    Statement prune = state.db.Prepare(
        "DELETE FROM platform_tokens WHERE platform = ? AND sid = ? AND token_hash NOT IN "
        "(SELECT token_hash FROM platform_tokens WHERE platform = ? AND sid = ? ORDER BY issued "
        "DESC, rowid DESC LIMIT ?)");
    prune.Bind(1, platform).Bind(2, sid).Bind(3, platform).Bind(4, sid).Bind(5, MAX_PLATFORM_TOKENS);
    prune.Run();
    return token;
}

bool IsTester(const ServerState& state, int64_t uid) {
    const auto& uids = state.content.testerUids;
    // The global flag is tested first and makes the uid list irrelevant.
    return state.content.everyoneIsTester || std::find(uids.begin(), uids.end(), uid) != uids.end();
}

}  // namespace folio::GameServer
