#pragma once
// The game server inside the reader, for a reader without a remote one: it serves the content
// folder on 127.0.0.1 from "server.db" in the data folder, on the port it last used for that
// folder when that port is free (picture URLs, and so the picture cache, stay the same from
// one start to the next), else on any free port, which it then remembers.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "gameserver/id_token_verifier.h"

namespace folio::GameServer {
class GameServer;
}

namespace folio::App {

class EmbeddedServer {
public:
    static constexpr const char* DATABASE_FILE = "server.db";
    // The port of the last start, one decimal number.
    static constexpr const char* PORT_FILE = "server-port";

    // Loads the content and opens the database; throws GameServer::ContentError or
    // GameServer::DatabaseError when they cannot be used.
    // With `oidc` it trusts the identity tokens of that issuer, as the reader signs in there.
    EmbeddedServer(const std::filesystem::path& contentDir, const std::filesystem::path& dataDir,
                   std::optional<GameServer::OidcSettings> oidc = std::nullopt);
    ~EmbeddedServer();
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Serves on its own threads; throws std::runtime_error when no port can be bound.
    void Start();
    // Stops serving and waits for the requests in flight. Safe to call twice.
    void Stop();
    int port() const;
    std::string serverUri() const;

private:
    std::unique_ptr<GameServer::GameServer> Make(int port) const;
    std::optional<int> RememberedPort() const;

    std::filesystem::path contentDir_;
    std::filesystem::path dataDir_;
    std::optional<GameServer::OidcSettings> oidc_;
    std::unique_ptr<GameServer::GameServer> server_;
};

// Where the sample content is for a program in `programDir`: "../share/folio/content/sample"
// beside it (an installed reader), else the first "content/sample" in it or a folder above it
// (a build in a checkout); none when there is neither.
std::optional<std::filesystem::path> FindSampleContent(const std::filesystem::path& programDir);

}  // namespace folio::App
