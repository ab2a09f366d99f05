#pragma once
// Desktop sign-in with an OpenID Connect issuer, the way native apps do it: the system browser
// opens the issuer's page, the issuer sends the browser back to a one-shot listener on
// 127.0.0.1, and the code it brings is exchanged for tokens with a PKCE verifier. Silent
// sign-in trades the kept refresh token for a fresh identity token. All network work runs on a
// worker thread; no token, code or verifier is ever logged.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/account_provider.h"

namespace folio::Platform {

class OidcLoopbackProvider final : public IAccountProvider {
public:
    struct Settings {
        std::string issuer;    // https, or http on 127.0.0.1
        std::string clientId;  // used when Configure gives none
        std::chrono::seconds timeout{180};
    };
    // Opens a URL in the system browser (any thread may call it).
    using OpenUrl = std::function<bool(const std::string& url)>;

    OidcLoopbackProvider(Settings settings, OpenUrl openUrl);
    ~OidcLoopbackProvider() override;
    OidcLoopbackProvider(const OidcLoopbackProvider&) = delete;
    OidcLoopbackProvider& operator=(const OidcLoopbackProvider&) = delete;

    void Configure(const AccountConfig& config) override;
    void SignInSilently(std::optional<std::string> refreshToken, Done done) override;
    void SignInInteractive(Done done) override;
    void SignOut(std::optional<std::string> refreshToken) override;

    struct Flow;

private:
    void Run(std::function<AccountSignIn()> work, Done done);

    Settings settings_;
    OpenUrl openUrl_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
    std::shared_ptr<std::atomic<bool>> stopping_;
};

}  // namespace folio::Platform
