#pragma once
// The user account: "auth" (the anonymous device account), "service_auth" and
// "service_login" (a platform account), "userinfo" (also pushed inside any answer) and
// "set_language".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

class ResourceModifier {
public:
    explicit ResourceModifier(std::string kind) : key(std::move(kind)) {}
    virtual ~ResourceModifier() = default;

    std::string key;

    // The modifier kind named by "type"; none for a kind this client does not know.
    static std::shared_ptr<ResourceModifier> FromJson(const Json& data);
};

class InfiniteModifier final : public ResourceModifier {
public:
    static constexpr std::string_view KEY = "infinite";
    explicit InfiniteModifier(int32_t seconds)
        : ResourceModifier(std::string(KEY)), timeLeft(seconds) {}
    // Seconds for which the resource is unlimited.
    int32_t timeLeft;
};

struct UserInfo {
    int32_t gems = 0;
    int32_t keys = 0;
    int32_t keyMaxCount = 0;
    int32_t keyTimeLeft = 0;
    int32_t keyRestoreTime = 0;
    // Empty slots stand for modifier kinds this client does not know.
    std::vector<std::shared_ptr<ResourceModifier>> gemModifiers;
    std::vector<std::shared_ptr<ResourceModifier>> keyModifiers;
    TimePoint tomorrow{};
    bool isTester = false;
    std::optional<std::string> lang;
};

class UserRequest {
public:
    struct CustomAuthResult {
        int32_t uid = 0;
        bool reauth = false;
    };
    struct AuthResult {
        bool success = false;
        int32_t uid = 0;
        std::optional<std::string> token;
    };

    using CustomAuthCallback = RequestBase<CustomAuthResult>::OnResponseCallback;
    using AuthCallback = RequestBase<AuthResult>::OnResponseCallback;
    using UserInfoCallback = RequestBase<UserInfo>::OnResponseCallback;

    // `token` is the device account's secret; `info` the device information object.
    static std::shared_ptr<IProgressHandle> CustomAuth(IRequestSender& sender,
                                                       const std::string& token, int32_t uid,
                                                       const Json& info,
                                                       CustomAuthCallback callback);
    static std::shared_ptr<IProgressHandle> ServiceAuth(IRequestSender& sender,
                                                        const std::string& platform,
                                                        const std::string& sid,
                                                        const std::string& token, const Json& info,
                                                        AuthCallback callback);
    static std::shared_ptr<IProgressHandle> ServiceLogin(IRequestSender& sender,
                                                         const std::string& platform,
                                                         const std::string& sid,
                                                         const std::string& token, const Json& info,
                                                         AuthCallback callback);
    // `callback` may be empty: the pushed-record listener then takes the answer.
    static std::shared_ptr<IProgressHandle> RequestUserInfo(IRequestSender& sender,
                                                            UserInfoCallback callback);
    static void SetLanguage(IRequestSender& sender, const std::string& lang,
                            RequestBase<>::OnResponseCallback callback);
    static std::unique_ptr<ListenerConverter<UserInfo>> ListenUserInfo(
        IResponseCallbacksContainer& container, ListenerConverter<UserInfo>::OnResult listener);

    static CustomAuthResult ConvertCustomAuthNode(const Json& node);
    static AuthResult ConvertAuthNode(const Json& node);
    // Raises RecordError when "tomorrow" is missing or not a date-time.
    static UserInfo ConvertNode(const Json& node);
};

}  // namespace folio::Server
