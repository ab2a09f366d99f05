#pragma once
// The platform's account sign-in ("google"). Its real back end comes with the platform
// services; the user storage talks to this contract only.

#include <functional>
#include <optional>
#include <string>

#include "core/json.h"

namespace folio::Platform {

struct SignInResult {
    bool success = false;
    // The provider's account id and identity token; none on failure.
    std::optional<std::string> id;
    std::optional<std::string> idToken;
    // {"name", "email"} of the account; null on failure.
    Json userInfo;
};

class IServicesAuthManager {
public:
    using OnComplete = std::function<void(const SignInResult& result)>;
    virtual ~IServicesAuthManager() = default;
    // Silent sign-in with the account used before. `onComplete` runs once, on the main
    // thread, never inside the call.
    virtual void AuthGoogle(OnComplete onComplete) = 0;
    // Signs out of the provider, then asks the player to choose an account.
    virtual void LoginGoogle(OnComplete onComplete) = 0;
    // Drops the provider's session and what it keeps on the device (the refresh token).
    virtual void SignOut() = 0;
};

}  // namespace folio::Platform
