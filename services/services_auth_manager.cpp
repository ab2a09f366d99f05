/*
 * Carries a sign-in from the provider to the caller and keeps the stored refresh token in step
 * with it. The silent and the interactive path share one route: OnMainThread builds the provider's
 * callback, which queues the result, and Finish then updates the store and calls the caller back.
 * Configuration happens on the first sign-in, not in the constructor.
 */
#include "services/services_auth_manager.h"

#include "core/log.h"
#include "engine/main_thread_queue.h"
#include "platform/storage/key_value_store.h"

namespace folio::Common {

ServicesAuthManager::ServicesAuthManager(Platform::IAccountProvider* provider, Platform::IKeyValueStore& store,
                                         std::string webClientId)
    : provider_(provider), store_(store), webClientId_(std::move(webClientId)), alive_(std::make_shared<bool>(true)) {}

ServicesAuthManager::~ServicesAuthManager() = default;

void ServicesAuthManager::ConfigureOnce() {
    // Without a provider the flag stays false, so it tells that Configure was really called.
    if (isGoogleInited_ || !provider_) {
        return;
    }
    isGoogleInited_ = true;
    provider_->Configure({true, true, webClientId_});
}

Platform::IAccountProvider::Done ServicesAuthManager::OnMainThread(bool logFailures, OnComplete onComplete) {
    return [this, alive = std::weak_ptr<bool>(alive_), logFailures,
            onComplete = std::move(onComplete)](Platform::AccountSignIn result) {
        Engine::MainThreadQueue::Enqueue([this, alive, logFailures, onComplete, result = std::move(result)] {
            // Tested when the queued task runs, not when the result arrives: the manager may be
            // destroyed in between, and `this` would then dangle.
            if (!alive.expired()) {
                Finish(result, logFailures, onComplete);
            }
        });
    };
}

void ServicesAuthManager::Finish(const Platform::AccountSignIn& result, bool logFailures,
                                 const OnComplete& onComplete) {
    // Deleting comes before storing, so a result that both refuses the old token and brings a new
    // one ends with the new one kept. A success without a token leaves the stored one alone.
    if (result.refreshTokenRefused) {
        store_.DeleteKey(REFRESH_TOKEN_PREFS);
    }
    if (result.success && result.refreshToken) {
        store_.SetString(REFRESH_TOKEN_PREFS, *result.refreshToken);
    }
    Platform::SignInResult signIn;
    if (result.success) {
        signIn = {true, result.userId, result.idToken, Json{{"name", result.displayName}, {"email", result.email}}};
    } else if (logFailures) {
        // The provider's error code only: never a token, code or address.
        Log::Error("Sign-in failed: " + (result.error.empty() ? std::string("unknown error") : result.error) +
                   (result.status ? " (status " + std::to_string(*result.status) + ")" : std::string()));
    }
    if (onComplete) {
        onComplete(signIn);
    }
}

void ServicesAuthManager::AuthGoogle(OnComplete onComplete) {
    ConfigureOnce();
    if (!provider_) {
        // An empty result takes the same queued route as a provider's answer, and no error is
        // logged for it.
        OnMainThread(false, std::move(onComplete))(Platform::AccountSignIn{});
        return;
    }
    provider_->SignInSilently(store_.GetString(REFRESH_TOKEN_PREFS), OnMainThread(false, std::move(onComplete)));
}

void ServicesAuthManager::LoginGoogle(OnComplete onComplete) {
    ConfigureOnce();
    if (!provider_) {
        Platform::AccountSignIn unavailable;
        unavailable.error = "sign-in is not configured";
        OnMainThread(true, std::move(onComplete))(std::move(unavailable));
        return;
    }
    // The old token is dropped before the player answers, so a cancelled login leaves none stored.
    SignOut();
    provider_->SignInInteractive(OnMainThread(true, std::move(onComplete)));
}

void ServicesAuthManager::SignOut() {
    // Read before the key is deleted, because the provider is handed the token to sign out with.
    std::optional<std::string> token = store_.GetString(REFRESH_TOKEN_PREFS);
    store_.DeleteKey(REFRESH_TOKEN_PREFS);
    if (provider_) {
        provider_->SignOut(std::move(token));
    }
}

}  // namespace folio::Common
