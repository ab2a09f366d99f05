/*
 * Builds the parameters for each account request and turns the answer nodes into typed results.
 * Each call that expects data pairs a message name with a converter and hands both to
 * SendConverting along with the callback. The class keeps no state: ServiceLogin, RequestUserInfo
 * and SetLanguage take the user from RequireUser(sender), while CustomAuth and ServiceAuth send
 * only what the caller passes. ConvertNode serves both requested and pushed user records, so the
 * two paths fill UserInfo alike.
 */
#include "server/user_request.h"

namespace folio::Server {
namespace {

std::vector<std::shared_ptr<ResourceModifier>> ReadModifiers(const Json& node,
                                                             std::string_view key) {
    std::vector<std::shared_ptr<ResourceModifier>> modifiers;
    for (const Json& element : ArrayMember(node, key)) {
        // FromJson's null is kept, so the list stays as long as the server's array: types
        // "infinite" and "other" give two slots, the second empty. Users must test a slot before
        // dereferencing it.
        modifiers.push_back(ResourceModifier::FromJson(element));
    }
    return modifiers;
}

Json PlatformParameters(const std::string& platform, const std::string& sid,
                        const std::string& token, const Json& info) {
    return Json{{"platform", platform}, {"sid", sid}, {"token", token}, {"info", info}};
}

}  // namespace

std::shared_ptr<ResourceModifier> ResourceModifier::FromJson(const Json& data) {
    // A new modifier kind needs its own branch here; {"type": "infinite", "time": 600} gives an
    // InfiniteModifier with timeLeft 600.
    if (ReadString(data, "type") == InfiniteModifier::KEY) {
        return std::make_shared<InfiniteModifier>(ReadInt32(data, "time"));
    }
    return nullptr;
}

UserRequest::CustomAuthResult UserRequest::ConvertCustomAuthNode(const Json& node) {
    RequireRecord(node, "auth");
    // A reauth answer wins over any uid beside it: {"reauth": true, "uid": 7} gives uid -1, so
    // callers must check reauth before using the uid.
    if (ReadBool(node, "reauth")) {
        return {-1, true};
    }
    return {ReadInt32(node, "uid"), false};
}

UserRequest::AuthResult UserRequest::ConvertAuthNode(const Json& node) {
    // Only the node's type is tested: a bare boolean in place of a record yields success false,
    // uid 0 and no token.
    if (node.is_boolean()) {
        return {false, 0, std::nullopt};
    }
    return {true, ReadInt32(node, "uid"), ReadString(node, "token")};
}

UserInfo UserRequest::ConvertNode(const Json& node) {
    RequireRecord(node, "userinfo");
    UserInfo info;
    info.gems = ReadInt32(node, "gems");
    info.keys = ReadInt32(node, "keys");
    info.keyMaxCount = ReadInt32(node, "key_max");
    info.keyTimeLeft = ReadInt32(node, "key_time");
    info.keyRestoreTime = ReadInt32(node, "key_restore");
    // If this throws, the partly filled local record is dropped and the caller gets no UserInfo.
    info.tomorrow = ReadUtcTime(node, "tomorrow");
    info.isTester = ReadBool(node, "is_tester");
    info.lang = ReadString(node, "lang");
    info.gemModifiers = ReadModifiers(node, "gem_mods");
    info.keyModifiers = ReadModifiers(node, "key_mods");
    return info;
}

std::shared_ptr<IProgressHandle> UserRequest::CustomAuth(IRequestSender& sender,
                                                         const std::string& token, int32_t uid,
                                                         const Json& info,
                                                         CustomAuthCallback callback) {
    return SendConverting<CustomAuthResult>(sender, "auth",
                                            Json{{"token", token}, {"uid", uid}, {"info", info}},
                                            &ConvertCustomAuthNode, std::move(callback));
}

std::shared_ptr<IProgressHandle> UserRequest::ServiceAuth(IRequestSender& sender,
                                                          const std::string& platform,
                                                          const std::string& sid,
                                                          const std::string& token,
                                                          const Json& info, AuthCallback callback) {
    return SendConverting<AuthResult>(
        sender, "service_auth", PlatformParameters(platform, sid, token, info),
        [](const Json& node) { return ConvertAuthNode(RequireRecord(node, "service_auth")); },
        std::move(callback));
}

std::shared_ptr<IProgressHandle> UserRequest::ServiceLogin(
    IRequestSender& sender, const std::string& platform, const std::string& sid,
    const std::string& token, const Json& info, AuthCallback callback) {
    Json parameters = Json{{"user", RequireUser(sender)}};
    // update overwrites equal keys; "user" survives because PlatformParameters has no such key.
    parameters.update(PlatformParameters(platform, sid, token, info));
    return SendConverting<AuthResult>(
        sender, "service_login", std::move(parameters),
        [](const Json& node) { return ConvertAuthNode(RequireRecord(node, "service_login")); },
        std::move(callback));
}

std::shared_ptr<IProgressHandle> UserRequest::RequestUserInfo(IRequestSender& sender,
                                                              UserInfoCallback callback) {
    return SendConverting<UserInfo>(sender, "userinfo", Json{{"user", RequireUser(sender)}},
                                    &ConvertNode, std::move(callback));
}

void UserRequest::SetLanguage(IRequestSender& sender, const std::string& lang,
                              RequestBase<>::OnResponseCallback callback) {
    // No converter is involved, and the caller gets no progress handle.
    SendPlain(sender, "set_language", Json{{"user", RequireUser(sender)}, {"lang", lang}},
              std::move(callback));
}

std::unique_ptr<ListenerConverter<UserInfo>> UserRequest::ListenUserInfo(
    IResponseCallbacksContainer& container, ListenerConverter<UserInfo>::OnResult listener) {
    // The caller owns the returned converter.
    return Listen<UserInfo>(container, "userinfo", &ConvertNode, std::move(listener));
}

}  // namespace folio::Server
