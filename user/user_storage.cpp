/*
 * Signs the player in, hands the identity to the request sender and passes each user record on to
 * gems and keys. Init starts with the stored method and falls back to the device account; both
 * ways go through OnInit, which sets the identity, and then CompleteAuth, which calls the waiting
 * completion. Login instead links a service to the current user and reports through its own
 * callback. Records arrive through the listener that Init registers, whichever request caused
 * them. Answer handlers that touch the storage hold a weak token and do nothing once it is gone.
 */
#include "user/user_storage.h"

#include <algorithm>

#include "core/log.h"
#include "user/device_guid.h"
#include "user/device_info_object.h"

namespace folio::User {
namespace {

// The keys keep this clock by reference, so a clock given in the services must outlive the
// storage.
const Clock& ClockOf(const UserStorage::Services& services) {
    return services.clock != nullptr ? *services.clock : Clock::System();
}

}  // namespace

UserStorage::UserStorage(Services services)
    : services_(std::move(services)), keys_(ClockOf(services_)) {
    // Once for the storage's lifetime: signing in again must not add a second refresh.
    gems_.updateResources.Add([this] { UpdateUserInfo(); });
    keys_.updateResources.Add([this] { UpdateUserInfo(); });
}

UserStorage::~UserStorage() {
    // The scheduler was given keys_ itself, which ends with the storage, so the registration has
    // to end first.
    if (services_.notification != nullptr) {
        services_.notification->RemovePerformer(keys_);
    }
}

std::string UserStorage::authMethod() const {
    // With nothing stored, as on a first start, the device account is used.
    return services_.store.GetString(AUTH_PREFS, AUTH_CUSTOM);
}

void UserStorage::Init(OnInitComplete onInitComplete) {
    onAuthComplete_ = std::move(onInitComplete);
    // Registered before any sign-in request, so the record that comes with the sign-in is not
    // missed. A second Init keeps the listener and replaces only the completion.
    if (!userInfoListener_) {
        userInfoListener_ = Server::UserRequest::ListenUserInfo(
            services_.requests, [this](const Server::UserInfo& info) { OnUserInfo(info); });
    }
    const std::string method = authMethod();
    // A stored Google method without a sign-in service on this device goes on to the device
    // account below, without the warning.
    if (method == AUTH_GOOGLE && services_.servicesAuth != nullptr) {
        services_.servicesAuth->AuthGoogle(
            [this, alive = Alive()](const Platform::SignInResult& result) {
                if (alive.expired()) {
                    return;
                }
                // Both the id and the token are needed to prove the account to the server. Without
                // them the device account is used, and once that succeeds OnInit stores it as the
                // method for the next start.
                if (result.success && result.id && result.idToken) {
                    OnServiceAuth(std::string(AUTH_GOOGLE), *result.id, *result.idToken,
                                  result.userInfo);
                } else {
                    AuthCustom();
                }
            });
        return;
    }
    if (method != AUTH_CUSTOM && method != AUTH_GOOGLE) {
        // A damaged setting must not keep the application from ever starting.
        Log::Warning("Unknown stored sign-in method; signing in with the device account");
    }
    AuthCustom();
}

void UserStorage::AuthCustom() {
    const std::optional<std::string> token = services_.store.GetString(TOKEN_PREFS);
    if (!token || token->empty()) {
        CreateUser();
        return;
    }
    const std::optional<DeviceGuid> guid = DeviceGuid::FromBase64(*token);
    if (!guid) {
        // The account behind an unreadable secret cannot be proved any more.
        Log::Warning("The stored device account secret is unreadable; making a new device account");
        CreateUser();
        return;
    }
    // A negative uid can only be damage; with 0 the server finds the account by its secret.
    SendCustomAuth(guid->ToText(), std::max(0, services_.store.GetInt(UID_PREFS, 0)));
}

// Replaces the stored secret with a new random one. The uid of 0 stored beside it marks the
// account as not yet confirmed; OnUserCustomAuth reads it to recognise a new registration.
void UserStorage::CreateUser() {
    const DeviceGuid guid = DeviceGuid::NewRandom();
    // Stored before the request goes out, so a lost answer signs in the same account.
    services_.store.SetInt(UID_PREFS, 0);
    services_.store.SetString(TOKEN_PREFS, guid.ToBase64());
    SendCustomAuth(guid.ToText(), 0);
}

// The secret's text travels with the answer handler because OnInit later uses it as the identity's
// token.
void UserStorage::SendCustomAuth(const std::string& guidText, int32_t uid) {
    Server::UserRequest::CustomAuth(
        services_.requests, guidText, uid, GetUserInfo(),
        [this, alive = Alive(), guidText](bool success,
                                          const Server::UserRequest::CustomAuthResult& result) {
            if (!alive.expired() && success) {
                OnUserCustomAuth(result, guidText);
            }
        });
}

void UserStorage::OnUserCustomAuth(const Server::UserRequest::CustomAuthResult& result,
                                   const std::string& guidText) {
    // The server does not accept this account, so a new secret is made and the sign-in starts
    // over; the completion keeps waiting for that second answer.
    if (result.reauth) {
        CreateUser();
        return;
    }
    // Must be read before the next line overwrites it. After CreateUser it is 0, so an answer with
    // uid 512 counts as a registration and isNew is true; at the next start it is 512 and neither
    // happens.
    const int32_t previous = services_.store.GetInt(UID_PREFS, 0);
    services_.store.SetInt(UID_PREFS, result.uid);
    if (previous == 0 && services_.analytics != nullptr) {
        services_.analytics->UserRegistered(result.uid);
    }
    // For a device account the uid serves as the identity's id and the secret as its token.
    OnInit(result.uid, AUTH_CUSTOM, std::to_string(result.uid), guidText);
    CompleteAuth(true, previous == 0);
}

Json UserStorage::ServiceInfo(const Json& serviceUser) const {
    Json info = GetUserInfo();
    info["service"] = serviceUser;
    return info;
}

// Signs in with a service account at start. The lambda's success says that the request was
// answered, result.success that the server accepted the account; a refusal leads to the device
// account.
void UserStorage::OnServiceAuth(const std::string& method, const std::string& sid,
                                const std::string& token, const Json& serviceInfo) {
    Server::UserRequest::ServiceAuth(
        services_.requests, method, sid, token, ServiceInfo(serviceInfo),
        [this, alive = Alive(), method, sid](bool success,
                                             const Server::UserRequest::AuthResult& result) {
            if (alive.expired() || !success) {
                return;
            }
            if (!result.success) {
                AuthCustom();
                return;
            }
            OnInit(result.uid, method, sid, result.token.value_or(""));
            CompleteAuth(true, false);
        });
}

void UserStorage::Login(std::string_view method, OnComplete onComplete) {
    if (method != AUTH_GOOGLE) {
        return;
    }
    if (services_.servicesAuth == nullptr || services_.requests.user().is_null()) {
        // Linking needs a signed-in user to link to.
        if (onComplete) {
            onComplete(false);
        }
        return;
    }
    // Unlike in Init, a failed provider sign-in does not fall back to the device account: the
    // player is already signed in and stays so.
    services_.servicesAuth->LoginGoogle([this, alive = Alive(), onComplete = std::move(onComplete)](
                                            const Platform::SignInResult& result) {
        if (alive.expired()) {
            return;
        }
        if (!result.success || !result.id || !result.idToken) {
            if (onComplete) {
                onComplete(false);
            }
            return;
        }
        OnServiceLogin(std::string(AUTH_GOOGLE), *result.id, *result.idToken, result.userInfo,
                       onComplete);
    });
}

void UserStorage::OnServiceLogin(const std::string& method, const std::string& sid,
                                 const std::string& token, const Json& serviceInfo,
                                 OnComplete onComplete) {
    Server::UserRequest::ServiceLogin(
        services_.requests, method, sid, token, ServiceInfo(serviceInfo),
        [this, alive = Alive(), method, sid, onComplete = std::move(onComplete)](
            bool success, const Server::UserRequest::AuthResult& result) {
            if (alive.expired() || !success) {
                return;
            }
            // Refused by the server: the stored method and the identity stay as they were.
            if (!result.success) {
                if (onComplete) {
                    onComplete(false);
                }
                return;
            }
            if (onComplete) {
                // Runs before OnInit, so the callback still sees the old identity. onUserChanged
                // comes last, when requests already carry the new one.
                onComplete(true);
            }
            OnInit(result.uid, method, sid, result.token.value_or(""));
            onUserChanged.Invoke();
        });
}

// Ends in the device account, not in a signed-out state: login listeners hear false here and true
// again when OnInit has run.
void UserStorage::Logout(OnComplete onComplete) {
    // The provider's refresh token would sign the player silently in again at the next start.
    if (services_.servicesAuth != nullptr) {
        services_.servicesAuth->SignOut();
    }
    isLoggedIn_ = false;
    loginStatusListeners_.Invoke(false);
    // The device sign-in is answered later, so onUserChanged waits in the completion, which
    // CompleteAuth calls after OnInit has set the new identity.
    onAuthComplete_ = [this, alive = Alive(), onComplete = std::move(onComplete)](bool success,
                                                                                  bool) {
        if (onComplete) {
            onComplete(success);
        }
        // Checked after onComplete, since that callback may have destroyed the storage.
        if (success && !alive.expired()) {
            onUserChanged.Invoke();
        }
    };
    AuthCustom();
}

void UserStorage::CompleteAuth(bool success, bool isNew) {
    // Moved out and cleared before the call, so a completion runs once, and one that starts
    // another sign-in does not have its new completion wiped. No member is touched after the call.
    OnInitComplete completion = std::move(onAuthComplete_);
    onAuthComplete_ = nullptr;
    if (completion) {
        completion(success, isNew);
    }
}

// Common end of every successful sign-in. The identity is set before the listeners are told, so a
// listener may send requests at once.
void UserStorage::OnInit(int32_t uid, std::string_view method, const std::string& authId,
                         const std::string& authToken) {
    id_ = uid;
    isLoggedIn_ = true;
    if (services_.reportUserId) {
        services_.reportUserId(uid);
    }
    services_.store.SetString(AUTH_PREFS, method);
    // The language last held from a record or from SetLanguage wins; the device's is used while
    // there is none.
    const std::string language =
        lang_ ? *lang_ : services_.device.culture().twoLetterIsoLanguageName;
    services_.requests.SetUser(method, authId, authToken, language);
    if (services_.notification != nullptr) {
        // Removed first, so signing in again leaves one registration and not two.
        services_.notification->RemovePerformer(keys_);
        services_.notification->AddPerformer(keys_);
    }
    if (services_.analytics != nullptr) {
        services_.analytics->UserAuthenticated(uid, method);
    }
    loginStatusListeners_.Invoke(true);
}

void UserStorage::OnUserInfo(const Server::UserInfo& info) {
    gems_.Update(info.gems, info.gemModifiers);
    keys_.Update(info.keys, info.keyTimeLeft, info.keyRestoreTime, info.keyMaxCount,
                 info.keyModifiers);
    tomorrow_ = info.tomorrow;
    isTester_ = info.isTester;
    // Any record counts as the awaited one, even if it was pushed for another reason; from here
    // UpdateUserInfo may ask again.
    infoRequested_ = false;
    lang_ = info.lang;
}

void UserStorage::UpdateUserInfo() {
    // Before a sign-in there is no identity to ask with; the sign-in brings a record.
    if (infoRequested_ || services_.requests.user().is_null()) {
        return;
    }
    // Gems and keys can both ask for a refresh; the flag joins their calls into one request until
    // OnUserInfo receives a record.
    infoRequested_ = true;
    // No callback is needed, as the record arrives through the listener.
    Server::UserRequest::RequestUserInfo(services_.requests, nullptr);
}

std::shared_ptr<Server::IProgressHandle> UserStorage::LoadUserInfo(OnComplete callback) {
    Server::UserRequest::UserInfoCallback onAnswer;
    // An empty callback leaves onAnswer empty too; wrapping it would make the lambda call an empty
    // function.
    if (callback) {
        onAnswer = [callback = std::move(callback)](bool success, const Server::UserInfo&) {
            callback(success);
        };
    }
    return Server::UserRequest::RequestUserInfo(services_.requests, std::move(onAnswer));
}

void UserStorage::SetLanguage(const std::string& lang, OnComplete callback) {
    // Compared with the language held when asking: the answer itself usually carries the
    // new user record, which has already replaced `lang` when the callback runs.
    Server::UserRequest::SetLanguage(services_.requests, lang,
                                     [this, alive = Alive(), lang, previous = lang_,
                                      callback = std::move(callback)](bool success) {
                                         if (alive.expired()) {
                                             return;
                                         }
                                         // Holding "en" and asking for "de" gives true; asking for
                                         // "en" again gives false even when the request succeeds.
                                         // With no language held, any successful request counts as
                                         // a change.
                                         const bool changed = success && previous != lang;
                                         if (changed) {
                                             // The reloaded menu asks with the new language.
                                             lang_ = lang;
                                             UseLanguageInIdentity(lang);
                                         }
                                         if (callback) {
                                             // The callback hears whether the language changed,
                                             // not whether the request succeeded, and hears it
                                             // before onUserChanged.
                                             callback(changed);
                                         }
                                         if (changed) {
                                             onUserChanged.Invoke();
                                         }
                                     });
}

// SetUser takes the whole identity, so the other three values are read back and passed on
// unchanged.
void UserStorage::UseLanguageInIdentity(const std::string& lang) {
    const Json& identity = services_.requests.user();
    if (!identity.is_object()) {
        return;
    }
    auto text = [&identity](const char* key) {
        const auto member = identity.find(key);
        // Returns a copy, because SetUser replaces the object these texts are read from. A missing
        // or non-text member becomes empty.
        return member != identity.end() && member->is_string() ? member->get<std::string>() : std::string();
    };
    services_.requests.SetUser(text("platform"), text("uid"), text("token"), lang);
}

EventHandle UserStorage::SubscribeLoginStatus(std::function<void(bool)> onStatus) {
    // Copied because the original is moved into the event; the copy tells the new listener the
    // current state at once.
    std::function<void(bool)> first = onStatus;
    const EventHandle handle = loginStatusListeners_.Add(std::move(onStatus));
    if (first) {
        first(isLoggedIn_);
    }
    return handle;
}

void UserStorage::UnsubscribeLoginStatus(EventHandle handle) {
    loginStatusListeners_.Remove(handle);
}

void UserStorage::OnApplicationPause(bool pause) {
    // On return the server's record replaces the local key count, which restores at most one key
    // per check however long the pause was.
    if (!pause && isLoggedIn_) {
        LoadUserInfo(nullptr);
    }
}

Json UserStorage::GetUserInfo() const {
    return MakeDeviceInfoObject(services_.device, services_.analytics);
}

}  // namespace folio::User
