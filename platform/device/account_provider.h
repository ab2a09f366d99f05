#pragma once
// The platform's account provider, as the sign-in manager drives it: configure once, sign in
// silently with what a previous sign-in left (a refresh token), or interactively, and sign
// out. Answers may come on any thread. Phones use the platform's account SDK; the desktop an
// OpenID Connect provider through the system browser.

#include <functional>
#include <optional>
#include <string>

namespace folio::Platform {

struct AccountConfig {
    bool requestEmail = true;
    bool requestIdToken = true;
    std::string webClientId;
};

struct AccountSignIn {
    bool success = false;
    // On failure: the provider's error ("access_denied", "timeout", ...) and status, if any.
    std::string error;
    std::optional<int> status;
    std::string userId;
    std::string idToken;
    std::string displayName;
    std::string email;
    // A refresh token to keep (new, or rotated by this sign-in); none keeps the old one.
    std::optional<std::string> refreshToken;
    // The provider refused the kept refresh token: forget it.
    bool refreshTokenRefused = false;
};

class IAccountProvider {
public:
    using Done = std::function<void(AccountSignIn result)>;
    virtual ~IAccountProvider() = default;
    virtual void Configure(const AccountConfig& config) = 0;
    // Without a refresh token it fails at once.
    virtual void SignInSilently(std::optional<std::string> refreshToken, Done done) = 0;
    virtual void SignInInteractive(Done done) = 0;
    // Forgets the session; revokes the refresh token where the provider offers that.
    virtual void SignOut(std::optional<std::string> refreshToken) = 0;
};

}  // namespace folio::Platform
