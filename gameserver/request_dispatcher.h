#pragma once
// Answers one request of the endpoint: the envelope, the version and maintenance gates, the
// identity check of requests that carry "user", and one database transaction per request
// (a refused or failed request changes nothing). Requests are answered one at a time.

#include <map>
#include <mutex>
#include <string>

#include "gameserver/request_context.h"

namespace folio::GameServer {

class RequestDispatcher {
public:
    explicit RequestDispatcher(ServerState state);

    // The JSON text of the answer envelope; never throws.
    std::string Answer(const std::multimap<std::string, std::string>& query,
                       const std::string& baseUrl);

    // The envelope of a refusal raised outside a handler (for example by the HTTP layer).
    static std::string RefusalBody(int code, const std::string& message);

private:
    Json Run(const std::multimap<std::string, std::string>& query, const std::string& baseUrl);

    ServerState state_;
    Router router_;
    std::mutex mutex_;
};

// True when `version` ("1.2.3") is at least `minimum`; parts compare as numbers.
bool VersionAtLeast(const std::string& version, const std::string& minimum);

}  // namespace folio::GameServer
