#pragma once
// Platform sign-in by OpenID Connect: the reader sends the identity token (a signed JWT) that
// the account provider gave it, and the server trusts it only when the configured issuer's
// key signed it. RS256 only; the keys come from the issuer's published key set (found through
// its discovery document), are cached, and are fetched again for an unknown key id at most
// once a minute. The claims must name the issuer exactly, hold the client id in "aud", be
// within their time (60 s leeway) and name the account ("sub") the request signs in.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace folio::GameServer {

struct OidcSettings {
    std::string issuer;
    std::string clientId;
};

class IdTokenVerifier {
public:
    // GET of a URL: the body on status 200, else none.
    using Fetch = std::function<std::optional<std::string>(const std::string& url)>;
    static constexpr size_t MAX_TOKEN_BYTES = 8 * 1024;
    static constexpr int MIN_KEY_BITS = 2048;
    static constexpr auto LEEWAY = std::chrono::seconds(60);
    static constexpr auto REFETCH_INTERVAL = std::chrono::minutes(1);

    // `fetch` defaults to an HTTPS client (plain HTTP only for issuers on 127.0.0.1).
    IdTokenVerifier(OidcSettings settings, const Clock& clock, Fetch fetch = {});
    ~IdTokenVerifier();
    IdTokenVerifier(const IdTokenVerifier&) = delete;
    IdTokenVerifier& operator=(const IdTokenVerifier&) = delete;

    // True when `token` is a valid identity token of the issuer for this client and `sid`.
    bool Verify(std::string_view token, std::string_view sid);

    // Whether a URL may be fetched: https, or http on 127.0.0.1.
    static bool AllowedUrl(std::string_view url);

    struct Key;

private:
    std::shared_ptr<const Key> FindKey(const std::string& kid);
    bool Refresh();

    OidcSettings settings_;
    const Clock& clock_;
    Fetch fetch_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const Key>> keys_;
    std::optional<Clock::TimePoint> lastFetch_;
};

}  // namespace folio::GameServer
