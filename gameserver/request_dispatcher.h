#pragma once
// Answers one request of the endpoint: the envelope, the version and maintenance gates, the
// identity check of requests that carry "user", and one database transaction per request
// (a refused or failed request changes nothing). Requests run at the same time as far as the
// storage has connections; those of one account run one after the other, in every process
// on the same database. A transaction that meets a concurrent one is run again.

#include <map>
#include <optional>
#include <string>

#include "gameserver/rate_limiter.h"
#include "gameserver/request_context.h"

namespace folio::GameServer {

class IdTokenVerifier;

class RequestDispatcher {
public:
    RequestDispatcher(Storage& storage, const Content& content, const Clock& clock,
                      std::optional<std::string> serviceSecret, RateLimit perAccount = {},
                      RateLimit perAddress = {});

    // The JSON text of the answer envelope; never throws. `address` is the client's, for
    // its rate limit.
    std::string Answer(const std::multimap<std::string, std::string>& query,
                       const std::string& baseUrl, const std::string& address = {});

    // The envelope of a refusal raised outside a handler (for example by the HTTP layer).
    static std::string RefusalBody(int code, const std::string& message);

    // Platform sign-in also accepts this issuer's identity tokens; none turns that off.
    void SetIdTokenVerifier(IdTokenVerifier* verifier) { idTokens_ = verifier; }

private:
    Json Run(const std::multimap<std::string, std::string>& query, const std::string& baseUrl,
             const std::string& address);
    // `counted` says whether the account's rate limit already took this request.
    Json RunHandler(const Handler& handler, const RequestParams& params, const std::string& name,
                    const std::string& baseUrl, int64_t now, bool& counted);

    Storage& storage_;
    const Content& content_;
    const Clock& clock_;
    std::optional<std::string> serviceSecret_;
    IdTokenVerifier* idTokens_ = nullptr;
    RateLimiter accountLimiter_;
    RateLimiter addressLimiter_;
    Router router_;
};

// True when `version` ("1.2.3") is at least `minimum`; parts compare as numbers.
bool VersionAtLeast(const std::string& version, const std::string& minimum);

}  // namespace folio::GameServer
