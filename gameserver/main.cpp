// folio-server: the game server on a content folder and a database: an SQLite file, or a
// PostgreSQL database that any number of folio-server processes share. Platform sign-in is
// enabled by giving the identity-token secret in FOLIO_SERVICE_SECRET or in a file (never on
// the command line, where other users of the machine could read it); a PostgreSQL password
// likewise belongs in FOLIO_DB_URL, PGPASSWORD or ~/.pgpass rather than in --db.

#include <CLI/CLI.hpp>

#include <csignal>
#include <fstream>
#include <iostream>
#include <sstream>

#include "core/log.h"
#include "gameserver/game_server.h"

namespace {

// Gives the secret from the file when one is named, else from the environment, else nothing. A
// named file that cannot be used throws instead of falling back, so a mistyped path stops the
// start rather than quietly taking the environment's value.
std::optional<std::string> ServiceSecret(const std::string& file) {
    if (!file.empty()) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        std::string secret = text.str();
        // Editors and shell redirection tend to end a file with a line break, which would
        // otherwise count as part of the secret: "abc\r\n" becomes "abc". Spaces and tabs stay, as
        // they may belong to it.
        while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) {
            secret.pop_back();
        }
        // A file that does not open leaves the stream failed, and one holding nothing but line
        // breaks is empty by now. The message names the path and not the content.
        if (!in || secret.empty()) {
            throw std::runtime_error("Cannot read the service secret from " + file);
        }
        return secret;
    }
    // A variable that is set but empty counts as unset.
    if (const char* secret = std::getenv("FOLIO_SERVICE_SECRET"); secret && *secret) {
        return std::string(secret);
    }
    return std::nullopt;
}

}  // namespace

// Parses the options, completes them from the environment, then runs the server until SIGINT or
// SIGTERM. The exit status is 0 after a normal stop or a passed check, 1 for an exception and 2
// for unusable OpenID Connect settings; for bad arguments CLI11 chooses it.
int main(int argc, char** argv) {
    CLI::App app{"folio-server: serves novels, progress and the game economy to the Folio reader"};
    folio::GameServer::GameServerOptions options;
    options.contentDir = "content/sample";
    options.dbPath = "folio-server.db";
    // The option is parsed into this plain string and goes back into options.contentDir after
    // parsing.
    std::string contentDir = options.contentDir.string();
    std::string secretFile;
    std::string publicUrl;
    // Stays empty unless --db is given, which is how the code below knows whether FOLIO_DB_URL may
    // decide.
    std::string db;
    bool check = false;
    // Defaults have to be assigned before the add_option calls, because capture_default_str()
    // copies the value the variable holds at that moment into the help text.
    options.threads = 64;
    double accountRate = 50;
    double addressRate = 1000;
    app.add_option("--port", options.port, "TCP port (0: any free port)")->capture_default_str();
    app.add_option("--bind", options.bind, "address to listen on")->capture_default_str();
    app.add_option("--content", contentDir, "content folder")->capture_default_str();
    // No default is printed: FOLIO_DB_URL may hold a password.
    app.add_option("--db", db,
                   "SQLite database file, or a PostgreSQL URL (postgresql://user@host/db) that "
                   "several servers share (default: FOLIO_DB_URL, else folio-server.db)");
    app.add_option("--db-connections", options.dbConnections,
                   "PostgreSQL connections this server opens at most")
        ->capture_default_str()
        ->check(CLI::Range(1, 1000));
    app.add_option("--threads", options.threads,
                   "threads answering requests (each keep-alive client holds one)")
        ->capture_default_str()
        ->check(CLI::Range(1, 4096));
    app.add_option("--rate-account", accountRate,
                   "requests per second one signed-in account may make, in bursts of twice "
                   "that (0: no limit)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--rate-address", addressRate,
                   "requests per second one client address may make, in bursts of twice that "
                   "(0: no limit; behind a load balancer every client has its address)")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--trust-forwarded-for", options.trustForwardedFor,
                 "behind a load balancer: rate-limit the address the balancer names last in "
                 "X-Forwarded-For");
    app.add_flag("--check", check,
                 "check the content folder and the database connection, then exit");
    app.add_option("--public-url", publicUrl,
                   "base URL written into records, ending in /novels (default: from the "
                   "request's Host)");
    app.add_option("--service-secret-file", secretFile,
                   "file holding the platform identity-token secret (default: the "
                   "FOLIO_SERVICE_SECRET environment variable; without one platform sign-in "
                   "is refused)");
    std::string oidcIssuer;
    std::string oidcClientId;
    app.add_option("--oidc-issuer", oidcIssuer,
                   "OpenID Connect issuer whose identity tokens sign platform accounts in "
                   "(https, or http on 127.0.0.1; default: FOLIO_OIDC_ISSUER)");
    app.add_option("--oidc-client-id", oidcClientId,
                   "the reader's OAuth client id at that issuer (default: FOLIO_OIDC_CLIENT_ID)");
    // The macro returns from main for --help and for arguments that do not parse, so nothing below
    // runs in those cases.
    CLI11_PARSE(app, argc, argv);

    // Declared outside the try block, so it outlives the server and still prints what is logged
    // while the server stops. Log lines go to stderr, which leaves stdout to the check result and
    // the server's address.
    folio::ScopedLogListener toTerminal([](folio::LogLevel level, std::string_view message) {
        std::cerr << "[" << folio::LogLevelName(level) << "] " << message << '\n';
    });
    try {
        options.contentDir = contentDir;
        // The command line wins over FOLIO_DB_URL, and that wins over the folio-server.db set at
        // the top.
        if (!db.empty()) {
            options.dbPath = db;
        } else if (const char* url = std::getenv("FOLIO_DB_URL"); url && *url) {
            options.dbPath = url;
        }
        // Each pair is the steady rate and the burst: the default 50 gives {50, 100}, and 0 gives
        // {0, 0}.
        options.accountLimit = {accountRate, 2 * accountRate};
        options.addressLimit = {addressRate, 2 * addressRate};
        // The check ends before the service secret and the OpenID Connect settings are read, so a
        // passed check says nothing about those.
        if (check) {
            std::cout << "folio-server: " << folio::GameServer::GameServer::Check(options)
                      << std::endl;
            return 0;
        }
        options.serviceSecret = ServiceSecret(secretFile);
        // An unset variable makes getenv return null, which std::string must not be built from,
        // hence the empty text in its place.
        const auto setting = [](const std::string& flag, const char* variable) {
            const char* value = std::getenv(variable);
            return !flag.empty() ? flag : std::string(value ? value : "");
        };
        folio::GameServer::OidcSettings oidc{setting(oidcIssuer, "FOLIO_OIDC_ISSUER"),
                                             setting(oidcClientId, "FOLIO_OIDC_CLIENT_ID")};
        // With both values empty, options.oidc stays unset. One without the other is an error, so
        // a forgotten client id shows at the start and not at the first sign-in.
        if (!oidc.issuer.empty() || !oidc.clientId.empty()) {
            if (oidc.issuer.empty() || oidc.clientId.empty() ||
                !folio::GameServer::IdTokenVerifier::AllowedUrl(oidc.issuer)) {
                std::cerr << "folio-server: OpenID Connect needs both an issuer (https, or http on "
                             "127.0.0.1) and a client id\n";
                return 2;
            }
            options.oidc = oidc;
        }
        if (!publicUrl.empty()) {
            options.publicUrl = publicUrl;
        }
        // Signals are waited for on this thread only; the server's threads inherit the mask.
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        // This must come before the server is built: a thread started earlier would not have the
        // mask, and a SIGTERM delivered to it would end the process without Stop(). sigwait also
        // needs the signals blocked.
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);

        folio::GameServer::GameServer server(options);
        server.Start();
        // std::endl flushes, so a parent process reading stdout through a pipe gets the address at
        // once.
        std::cout << server.serverUri() << std::endl;
        int received = 0;
        // The main thread sleeps here for the server's whole life. Which of the two signals came
        // makes no difference.
        sigwait(&signals, &received);
        folio::Log::Info("folio-server stops; the requests in flight are answered first");
        server.Stop();
    } catch (const std::exception& e) {
        std::cerr << "folio-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
