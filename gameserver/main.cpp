// folio-server: the game server on a content folder. Platform sign-in is enabled by giving
// the identity-token secret in FOLIO_SERVICE_SECRET or in a file (never on the command line,
// where other users of the machine could read it).

#include <CLI/CLI.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/log.h"
#include "gameserver/game_server.h"

namespace {

std::optional<std::string> ServiceSecret(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        std::string secret = text.str();
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) {
            secret.pop_back();
        }
        if (!in || secret.empty()) {
            throw std::runtime_error("Cannot read the service secret from " + file);
        }
        return secret;
    }
    if (const char* secret = std::getenv("FOLIO_SERVICE_SECRET"); secret && *secret) {
        return std::string(secret);
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"folio-server: serves novels, progress and the game economy to the Folio reader"};
    folio::GameServer::GameServerOptions options;
    options.contentDir = "content/sample";
    options.dbPath = "folio-server.db";
    std::string contentDir = options.contentDir.string();
    std::string secretFile;
    std::string publicUrl;
    app.add_option("--port", options.port, "TCP port (0: any free port)")->capture_default_str();
    app.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
    app.add_option("--content", contentDir, "content folder")->capture_default_str();
    app.add_option("--db", options.dbPath, "SQLite database file")->capture_default_str();
    app.add_option("--public-url", publicUrl,
                   "base URL written into records, ending in /novels (default: from the "
                   "request's Host)");
    app.add_option("--service-secret-file", secretFile,
                   "file holding the platform identity-token secret (default: the "
                   "FOLIO_SERVICE_SECRET environment variable; without one platform sign-in "
                   "is refused)");
    CLI11_PARSE(app, argc, argv);

    folio::ScopedLogListener toTerminal([](folio::LogLevel level, std::string_view message) {
        std::cerr << "[" << folio::LogLevelName(level) << "] " << message << '\n';
    });
    try {
        options.contentDir = contentDir;
        options.serviceSecret = ServiceSecret(secretFile);
        if (!publicUrl.empty()) {
            options.publicUrl = publicUrl;
        }
        // Signals are waited for on this thread only; the server's threads inherit the mask.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        folio::GameServer::GameServer server(options);
        server.Start();
        std::cout << server.serverUri() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "folio-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
