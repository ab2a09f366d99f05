#pragma once
// The signed-in player. At start it signs the device in with the method used last: the
// anonymous device account ("custom", a random GUID kept in the settings with the uid the
// server gave it) or a linked platform account ("google"), falling back to the device
// account when the platform sign-in fails. It hands the identity to the channel, keeps the
// gems and keys current from every user record the server sends, and links or drops the
// platform account on request. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/event.h"
#include "platform/device/analytics_service.h"
#include "platform/device/device_info.h"
#include "platform/device/notification_service.h"
#include "platform/device/sign_in_provider.h"
#include "platform/storage/key_value_store.h"
#include "server/server_requests.h"
#include "server/user_request.h"
#include "user/gems_resource.h"
#include "user/keys_resource.h"

namespace folio::User {

class UserStorage {
public:
    using GemsResource = User::GemsResource;
    using KeysResource = User::KeysResource;
    using OnInitComplete = std::function<void(bool success, bool isNew)>;
    using OnComplete = std::function<void(bool success)>;

    static constexpr int32_t MAX_KEYS_DEFAULT = KeysResource::MAX_KEYS_DEFAULT;
    static constexpr int32_t KEY_RESTORE_TIME_DEFAULT = KeysResource::KEY_RESTORE_TIME_DEFAULT;
    static constexpr std::string_view AUTH_PREFS = "auth";
    static constexpr std::string_view TOKEN_PREFS = "token";
    static constexpr std::string_view UID_PREFS = "uid";
    static constexpr std::string_view AUTH_CUSTOM = "custom";
    static constexpr std::string_view AUTH_GOOGLE = "google";

    struct Services {
        Server::ServerRequests& requests;
        Platform::IKeyValueStore& store;
        Platform::IDeviceInfo& device;
        // Each may be absent; a platform sign-in then always fails.
        Platform::IServicesAuthManager* servicesAuth = nullptr;
        Platform::INotificationScheduler* notification = nullptr;
        Platform::IAnalyticsService* analytics = nullptr;
        // The error reporter is told the user id of its reports.
        std::function<void(int32_t uid)> reportUserId;
        const Clock* clock = nullptr;
    };

    explicit UserStorage(Services services);
    ~UserStorage();
    UserStorage(const UserStorage&) = delete;
    UserStorage& operator=(const UserStorage&) = delete;

    // Start-up sign-in; `onInitComplete(true, isNew)` once a sign-in has completed. Server
    // errors go to the channel's error event and the completion is then not called.
    void Init(OnInitComplete onInitComplete);
    // Links a platform account ("google" only; any other method does nothing).
    void Login(std::string_view method, OnComplete onComplete);
    // Drops the platform account and signs the device account in again.
    void Logout(OnComplete onComplete);
    // Fetches the user record; the listener updates the state before `callback`.
    std::shared_ptr<Server::IProgressHandle> LoadUserInfo(OnComplete callback);
    // `callback(true)` when the server took a language other than the one held before.
    void SetLanguage(const std::string& lang, OnComplete callback);

    // Adds the listener and calls it at once with the current state.
    EventHandle SubscribeLoginStatus(std::function<void(bool loggedIn)> onStatus);
    void UnsubscribeLoginStatus(EventHandle handle);

    // From the engine: coming back (false) while signed in refreshes the user record.
    void OnApplicationPause(bool pause);

    // The device description for sign-in requests.
    Json GetUserInfo() const;

    int32_t id() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    Clock::TimePoint tomorrow() const { return tomorrow_; }
    void SetTomorrow(Clock::TimePoint tomorrow) { tomorrow_ = tomorrow; }
    bool isTester() const { return isTester_; }
    void SetIsTester(bool isTester) { isTester_ = isTester; }
    const std::optional<std::string>& lang() const { return lang_; }
    GemsResource& gems() { return gems_; }
    KeysResource& keys() { return keys_; }
    std::string authMethod() const;
    bool isLoggedIn() const { return isLoggedIn_; }
    bool infoRequested() const { return infoRequested_; }

    // After a platform account was linked or dropped, or the language changed.
    Event<> onUserChanged;

private:
    void AuthCustom();
    void CreateUser();
    void SendCustomAuth(const std::string& guidText, int32_t uid);
    void OnUserCustomAuth(const Server::UserRequest::CustomAuthResult& result,
                          const std::string& guidText);
    void OnServiceAuth(const std::string& method, const std::string& sid, const std::string& token,
                       const Json& serviceInfo);
    void OnServiceLogin(const std::string& method, const std::string& sid, const std::string& token,
                        const Json& serviceInfo, OnComplete onComplete);
    void OnInit(int32_t uid, std::string_view authMethod, const std::string& authId,
                const std::string& authToken);
    void OnUserInfo(const Server::UserInfo& info);
    void UpdateUserInfo();
    // The channel's identity with `lang` in place of the language it held.
    void UseLanguageInIdentity(const std::string& lang);
    void CompleteAuth(bool success, bool isNew);
    Json ServiceInfo(const Json& serviceUser) const;
    std::weak_ptr<bool> Alive() const { return alive_; }

    Services services_;
    int32_t id_ = 0;
    Clock::TimePoint tomorrow_{};
    bool isTester_ = false;
    GemsResource gems_;
    KeysResource keys_;
    std::optional<std::string> lang_;
    bool isLoggedIn_ = false;
    bool infoRequested_ = false;
    Event<bool> loginStatusListeners_;
    OnInitComplete onAuthComplete_;
    std::unique_ptr<Server::ListenerConverter<Server::UserInfo>> userInfoListener_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace folio::User
