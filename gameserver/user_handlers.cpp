// Account requests: the device account ("auth"), platform accounts ("service_auth",
// "service_login"), the user record and the language.

#include <limits>

#include "gameserver/accounts.h"
#include "gameserver/id_token_verifier.h"
#include "gameserver/request_error.h"
#include "gameserver/wallet.h"

namespace folio::GameServer {

namespace {

constexpr std::string_view PLATFORM_GOOGLE = "google";
constexpr int64_t MAX_UID = std::numeric_limits<int32_t>::max();

void UpdateDeviceInfo(RequestContext& context, int64_t uid, const Json& info) {
    Statement update = context.db().Prepare("UPDATE accounts SET device_info = ? WHERE uid = ?");
    update.Bind(1, info.dump()).Bind(2, uid);
    update.Run();
}

void Auth(RequestContext& context) {
    const std::string& guid = context.params.Text("token", 64);
    if (!IsGuidText(guid)) {
        Refuse("The device token is malformed");
    }
    const int64_t uid = context.params.Int("uid", 0, MAX_UID);
    const Json info = context.params.Object("info", MAX_DEVICE_INFO_BYTES);
    int64_t account = 0;
    if (uid == 0) {
        // A device that lost the answer to its first "auth" sends the same GUID with uid 0
        // again: it gets the account it already made, not a second one.
        account = FindDeviceAccount(context.state, guid).value_or(0);
        if (account == 0) {
            account = CreateDeviceAccount(context.state, guid, info, context.now);
        } else {
            UpdateDeviceInfo(context, account, info);
        }
    } else if (DeviceAccountMatches(context.state, uid, guid)) {
        account = uid;
        UpdateDeviceInfo(context, account, info);
    } else {
        context.answer.Set(Json{{"reauth", true}, {"uid", -1}});
        return;
    }
    context.answer.Push("userinfo", UserInfoRecord(context, account));
    context.answer.Set(Json{{"reauth", false}, {"uid", account}});
}

struct PlatformIdentity {
    std::string platform;
    std::string sid;
    bool verified = false;
};

PlatformIdentity ReadPlatformIdentity(RequestContext& context) {
    PlatformIdentity identity{context.params.Text("platform", 32),
                              context.params.Text("sid", MAX_SID_BYTES)};
    // An HMAC token of the service, or an identity token of the OpenID Connect issuer.
    const std::string& token = context.params.Text("token", IdTokenVerifier::MAX_TOKEN_BYTES);
    context.params.Object("info", MAX_DEVICE_INFO_BYTES);
    if (identity.platform != PLATFORM_GOOGLE) {
        Refuse("Signing in with '" + identity.platform + "' is not supported");
    }
    if (identity.sid.empty()) {
        Refuse("The parameter 'sid' is empty");
    }
    identity.verified = VerifyPlatformToken(context.state, identity.platform, identity.sid,
                                            token, context.now);
    return identity;
}

void AnswerPlatformAccount(RequestContext& context, const PlatformIdentity& identity,
                           int64_t uid) {
    const std::string token = LinkPlatformAccount(context.state, identity.platform, identity.sid,
                                                  uid, context.now);
    context.answer.Push("userinfo", UserInfoRecord(context, uid));
    context.answer.Set(Json{{"uid", uid}, {"token", token}});
}

void ServiceAuth(RequestContext& context) {
    const PlatformIdentity identity = ReadPlatformIdentity(context);
    const auto uid = identity.verified
                         ? FindPlatformAccount(context.state, identity.platform, identity.sid)
                         : std::nullopt;
    // false sends the device back to its device account, as the client expects.
    if (!uid) {
        context.answer.Set(false);
        return;
    }
    AnswerPlatformAccount(context, identity, *uid);
}

void ServiceLogin(RequestContext& context) {
    const PlatformIdentity identity = ReadPlatformIdentity(context);
    if (!identity.verified) {
        context.answer.Set(false);
        return;
    }
    // A platform account already linked keeps its own progress: the device switches to it
    // rather than taking it over.
    const int64_t uid = FindPlatformAccount(context.state, identity.platform, identity.sid)
                            .value_or(context.User().uid);
    AnswerPlatformAccount(context, identity, uid);
}

void UserInfo(RequestContext& context) {
    context.answer.Set(UserInfoRecord(context, context.User().uid));
}

void SetLanguage(RequestContext& context) {
    const std::string& lang = context.params.Text("lang", 8);
    const bool valid = lang.size() == 2 && lang[0] >= 'a' && lang[0] <= 'z' && lang[1] >= 'a' &&
                       lang[1] <= 'z';
    if (!valid) {
        Refuse("The language must be a two-letter code such as \"en\"");
    }
    Statement update = context.db().Prepare("UPDATE accounts SET lang = ? WHERE uid = ?");
    update.Bind(1, lang).Bind(2, context.User().uid);
    update.Run();
    PushUserInfo(context);
    context.answer.Set(Json::object());
}

}  // namespace

void AddUserHandlers(Router& router) {
    router.Add("auth", false, Auth);
    router.Add("service_auth", false, ServiceAuth);
    router.Add("service_login", true, ServiceLogin);
    router.Add("userinfo", true, UserInfo);
    router.Add("set_language", true, SetLanguage);
}

}  // namespace folio::GameServer
