#pragma once
// Platform-account sign-in for the user storage: drives the account provider (configured once
// with the deployment's client id), keeps its refresh token in the settings store, and hands
// every result to the main thread before anything else happens.

#include <memory>
#include <string>

#include "platform/device/account_provider.h"
#include "platform/device/sign_in_provider.h"

namespace folio::Platform {
class IKeyValueStore;
}

namespace folio::Common {

class ServicesAuthManager final : public Platform::IServicesAuthManager {
public:
    static constexpr const char* REFRESH_TOKEN_PREFS = "signin_refresh_token";

    // `provider` may be absent (no issuer configured): every sign-in then fails.
    ServicesAuthManager(Platform::IAccountProvider* provider, Platform::IKeyValueStore& store, std::string webClientId);
    ~ServicesAuthManager() override;
    ServicesAuthManager(const ServicesAuthManager&) = delete;
    ServicesAuthManager& operator=(const ServicesAuthManager&) = delete;

    void AuthGoogle(OnComplete onComplete) override;
    void LoginGoogle(OnComplete onComplete) override;
    void SignOut() override;

    bool isGoogleInited() const { return isGoogleInited_; }
    bool available() const { return provider_ != nullptr; }

private:
    void ConfigureOnce();
    void Finish(const Platform::AccountSignIn& result, bool logFailures, const OnComplete& onComplete);
    Platform::IAccountProvider::Done OnMainThread(bool logFailures, OnComplete onComplete);

    Platform::IAccountProvider* provider_;
    Platform::IKeyValueStore& store_;
    std::string webClientId_;
    bool isGoogleInited_ = false;
    std::shared_ptr<bool> alive_;
};

}  // namespace folio::Common
