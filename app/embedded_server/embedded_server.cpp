/*
 * Runs the game server inside the program on the loopback address and remembers its port in the
 * data folder, so that later runs ask for the same one. The constructor only builds the server;
 * Start opens it, moves to another port if needed and records the one in use.
 */
#include "app/embedded_server/embedded_server.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/log.h"
#include "gameserver/game_server.h"

namespace folio::App {

namespace fs = std::filesystem;

EmbeddedServer::EmbeddedServer(const fs::path& contentDir, const fs::path& dataDir,
                               std::optional<GameServer::OidcSettings> oidc)
    : contentDir_(contentDir), dataDir_(dataDir), oidc_(std::move(oidc)), server_(Make(RememberedPort().value_or(0))) {}

EmbeddedServer::~EmbeddedServer() { Stop(); }

std::unique_ptr<GameServer::GameServer> EmbeddedServer::Make(int port) const {
    GameServer::GameServerOptions options;
    options.contentDir = contentDir_;
    options.dbPath = (dataDir_ / DATABASE_FILE).string();
    options.bind = "127.0.0.1";
    options.port = port;
    options.oidc = oidc_;
    return std::make_unique<GameServer::GameServer>(options);
}

std::optional<int> EmbeddedServer::RememberedPort() const {
    std::ifstream in(dataDir_ / PORT_FILE);
    int port = 0;
    // A missing file, text that is no number, or a value such as 0 or 70000 counts as no
    // remembered port.
    if (in >> port && port > 0 && port < 65536) {
        return port;
    }
    return std::nullopt;
}

void EmbeddedServer::Start() {
    try {
        server_->Start();
    } catch (const std::runtime_error& e) {
        const std::optional<int> remembered = RememberedPort();
        // Without a remembered port the first try already asked for any free one, so the error
        // goes to the caller.
        if (!remembered) {
            throw;
        }
        Log::Warning("Port " + std::to_string(*remembered) + " is taken; the game server takes another");
        // Destroyed before its successor is made, since both are given the same database path.
        server_.reset();
        server_ = Make(0);
        server_->Start();
    }
    // No remembered port also compares as different. A failed write is only logged, and the server
    // keeps running.
    if (RememberedPort() != server_->port()) {
        try {
            WriteFileAtomically((dataDir_ / PORT_FILE).string(), std::to_string(server_->port()) + "\n");
        } catch (const std::exception& e) {
            Log::Warning(std::string("The game server's port was not kept: ") + e.what());
        }
    }
}

void EmbeddedServer::Stop() {
    if (server_) {
        server_->Stop();
    }
}

int EmbeddedServer::port() const { return server_->port(); }

std::string EmbeddedServer::serverUri() const { return server_->serverUri(); }

std::optional<fs::path> FindSampleContent(const fs::path& programDir) {
    std::error_code error;
    const fs::path installed = programDir / ".." / "share" / "folio" / "content" / "sample";
    if (fs::is_directory(installed, error)) {
        return fs::weakly_canonical(installed, error);
    }
    for (fs::path folder = programDir; !folder.empty(); folder = folder.parent_path()) {
        const fs::path sample = folder / "content" / "sample";
        if (fs::is_directory(sample, error)) {
            return sample;
        }
        // The root is its own parent, so without this test the climb would never end.
        if (folder == folder.parent_path()) {
            break;
        }
    }
    return std::nullopt;
}

}  // namespace folio::App
