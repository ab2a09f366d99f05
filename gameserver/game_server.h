#pragma once
// folio-server as an object: loads the content folder, opens the database, and serves the
// request endpoint "<base>/request.php" and the content files under "<base>/" over HTTP,
// where <base> is "/novels", and "/health" for load balancers (200 while the database
// answers, 503 otherwise). The reader embeds it on 127.0.0.1 with port 0; the program
// runs it with its flags.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "gameserver/id_token_verifier.h"
#include "gameserver/rate_limiter.h"

namespace folio::GameServer {

struct GameServerOptions {
    std::filesystem::path contentDir;
    // An SQLite file, or a PostgreSQL URL ("postgresql://...") that several servers share.
    std::string dbPath;
    // PostgreSQL connections this server opens at most.
    int dbConnections = 16;
    // Threads answering requests (each keep-alive client holds one while connected);
    // 0: the HTTP library's default.
    int threads = 0;
    std::string bind = "127.0.0.1";
    int port = 0;  // 0: any free port
    // Secret that platform identity tokens are signed with; none disables platform sign-in.
    std::optional<std::string> serviceSecret;
    // The OpenID Connect issuer and client whose identity tokens sign platform accounts in.
    std::optional<OidcSettings> oidc;
    // The base URL written into records ("https://example.org/novels"); by default it is
    // made from the Host the client asked for.
    std::optional<std::string> publicUrl;
    // Behind a load balancer: the client's address (for its rate limit) is the last one the
    // balancer added to X-Forwarded-For, not the balancer's own.
    bool trustForwardedFor = false;
    const Clock* clock = nullptr;  // the system clock when none
    // Request-rate limits per signed-in account and per client address; none by default.
    RateLimit accountLimit;
    RateLimit addressLimit;
};

class GameServer {
public:
    // Loads the content and opens the database; throws ContentError or DatabaseError.
    explicit GameServer(GameServerOptions options);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and serves on a thread of its own; throws std::runtime_error when it cannot bind.
    void Start();
    // Stops serving and waits for the requests in flight. Safe to call twice.
    void Stop();

    int port() const;
    // "http://<bind>:<port>/novels", what a client's server setting is.
    std::string serverUri() const;

    static constexpr const char* BASE_PATH = "/novels";

    // Loads the content and checks that the database answers and its schema is one this
    // server can use, changing nothing; a summary, or throws ContentError or DatabaseError.
    static std::string Check(const GameServerOptions& options);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace folio::GameServer
