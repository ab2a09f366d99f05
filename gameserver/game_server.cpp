/*
 * Answers HTTP requests from a loaded content folder and a database. The constructor builds the
 * parts in order, prepares the database and registers the routes; Start() then binds a port and
 * listens on a thread of its own, and Stop() ends and joins that thread. An endpoint request goes
 * to the dispatcher with its query, base URL and client address, while other paths under the base
 * are looked up among the chapter assets and then on disk. Handlers run on the HTTP library's
 * worker threads and share one Impl, so it has to outlive the listening thread.
 */
#include "gameserver/game_server.h"

#include <httplib.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/log.h"
#include "core/text.h"
#include "gameserver/chapter_assets.h"
#include "gameserver/content.h"
#include "gameserver/content_path.h"
#include "gameserver/request_dispatcher.h"
#include "gameserver/schema.h"
#include "gameserver/static_files.h"

namespace folio::GameServer {

namespace {

constexpr const char* JSON_TYPE = "application/json; charset=utf-8";

// Accepts the characters of host names, ports and bracketed IPv6 literals, so that a Host header
// can be placed in a URL: "[::1]:8080" passes, "a/b" does not. An absent header arrives as an
// empty string and is refused, which sends BaseUrl() to its last choice.
bool IsHostText(std::string_view host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (const char c : host) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':' ||
                             c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// A substring search over the raw target, so a query after the name does not matter. An empty
// target never matches, which is why the error handler tests for status 414 as well.
bool IsEndpoint(const httplib::Request& request) {
    return request.target.find("/request.php") != std::string::npos;
}

}  // namespace

// Members are built in the order they are declared at the bottom: options comes first because the
// others read it, and content and storage must exist before the dispatcher is made from them.
// Reordering the declarations would change that, whatever the initializer list says.
struct GameServer::Impl {
    explicit Impl(GameServerOptions given)
        : options(std::move(given)),
          content(LoadContent(options.contentDir)),
          chapterAssets(content),
          storage(OpenStorage({options.dbPath, options.dbConnections})),
          dispatcher(*storage, content, options.clock ? *options.clock : Clock::System(),
                     options.serviceSecret, options.accountLimit, options.addressLimit) {
        if (options.oidc) {
            idTokens = std::make_unique<IdTokenVerifier>(*options.oidc,
                                                         options.clock ? *options.clock : Clock::System());
            // The dispatcher gets a plain pointer and idTokens stays the owner, so the verifier
            // must not be replaced while requests are being answered. Without OpenID Connect
            // settings no verifier is set.
            dispatcher.SetIdTokenVerifier(idTokens.get());
        }
    }

    // Runs a trivial query through the same storage the requests use. Exceptions become false
    // here, so the health route can answer 503 instead of falling into the general exception
    // handler with its 500.
    bool DatabaseAnswers() const {
        try {
            Lease db = storage->Acquire();
            Statement ping = db->Prepare("SELECT 1");
            return ping.Step() && ping.Int(0) == 1;
        } catch (const std::exception& error) {
            Log::Warning(std::string("Health check: ") + error.what());
            return false;
        }
    }

    // Tries the configured URL, then the client's Host header, then the bound address. The last
    // two always say "http", so a server reached over https needs publicUrl set.
    std::string BaseUrl(const httplib::Request& request) const {
        if (options.publicUrl) {
            return *options.publicUrl;
        }
        const std::string host = request.get_header_value("Host");
        if (IsHostText(host)) {
            return "http://" + host + BASE_PATH;
        }
        return "http://" + options.bind + ":" + std::to_string(boundPort) + BASE_PATH;
    }

    std::string ClientAddress(const httplib::Request& request) const {
        if (options.trustForwardedFor) {
            const std::string forwarded = request.get_header_value("X-Forwarded-For");
            std::string_view last(forwarded);
            // Takes what follows the last comma, since earlier entries may have been supplied by
            // the client itself: "a, b" gives " b", trimmed to "b". Without a comma the whole
            // value is used, and an empty last entry falls through to the connection's own
            // address.
            last = last.substr(last.rfind(',') == std::string_view::npos ? 0 : last.rfind(',') + 1);
            last = text::Trim(last);
            if (!last.empty()) {
                return std::string(last.substr(0, 64));
            }
        }
        return request.remote_addr;
    }

    // The relative path is the capture group of the catch-all route in Route(). Chapter assets are
    // tried first, so they take precedence over a file of the same name on disk.
    void ServeFile(const httplib::Request& request, httplib::Response& response) const {
        const std::string relative = request.matches[1];
        if (const ServedAsset* asset = chapterAssets.Find(relative)) {
            // Served from the shared bytes without a copy per request (ranges included).
            response.set_content_provider(
                asset->bytes->size(), asset->type,
                [bytes = asset->bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                    return sink.write(bytes->data() + offset, length);
                });
            return;
        }
        const auto path = ResolveContentPath(content.root, relative);
        const auto type = path ? PublicFileType(content.root, *path) : std::nullopt;
        std::error_code error;
        // An unresolved path leaves type empty as well, so testing type first keeps *path from
        // being read when there is none. Unresolved, non-public and absent files all get the same
        // 404, and the error_code overload turns a file system error into that answer too instead
        // of an exception.
        if (!type || !std::filesystem::is_regular_file(*path, error)) {
            response.status = 404;
            response.set_content("Not found", "text/plain");
            return;
        }
        std::ifstream in(*path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        response.set_content(bytes.str(), type->c_str());
    }

    void Route() {
        // At most 65536 bytes of body; the routes below are all GET and take their input from the
        // path and query.
        http.set_payload_max_length(64 * 1024);
        http.set_read_timeout(10, 0);
        // Stop() waits for idle keep-alive connections; the reader's stays open between
        // requests, so this bounds how long an embedded server takes to stop.
        http.set_keep_alive_timeout(1);
        // Headers and body leave in separate writes; without this a keep-alive client waits
        // for the delayed acknowledgement (about 40 ms) on every answer.
        http.set_tcp_nodelay(true);
        if (options.threads > 0) {
            const auto threads = static_cast<size_t>(options.threads);
            // The library takes ownership of the pool this factory returns. The count is captured
            // by value because the factory is called later, once listening begins.
            http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        }
        http.Get("/health", [this](const httplib::Request&, httplib::Response& response) {
            const bool up = DatabaseAnswers();
            response.status = up ? 200 : 503;
            response.set_content(up ? "ok\n" : "database unavailable\n", "text/plain");
        });
        http.Get(std::string(BASE_PATH) + "/request.php",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     // A multimap keeps parameters that occur more than once; the dispatcher
                     // decides what to do with them.
                     std::multimap<std::string, std::string> query(request.params.begin(),
                                                                   request.params.end());
                     response.set_content(
                         dispatcher.Answer(query, BaseUrl(request), ClientAddress(request)),
                         JSON_TYPE);
                 });
        // Must be registered after the endpoint: this pattern matches "/novels/request.php" too,
        // and the library uses the first route that matches.
        http.Get(std::string(BASE_PATH) + "/(.+)",
                 [this](const httplib::Request& request, httplib::Response& response) {
                     ServeFile(request, response);
                 });
        // The client resends any HTTP error at once and for ever; on the endpoint every
        // failure must therefore be an envelope.
        http.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request& request, httplib::Response& response) {
            // A request line too long to read comes without its target; only the endpoint's
            // saves grow that long.
            if (!IsEndpoint(request) && response.status != 414) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            // The message depends on the error status, so it has to be chosen before the status is
            // overwritten with 200.
            const std::string message =
                response.status == 414
                    ? "This request is too long for the server; a saved story this large "
                      "cannot be stored"
                    : "The server could not read this request";
            response.status = 200;
            response.set_content(RequestDispatcher::RefusalBody(2, message), JSON_TYPE);
            return httplib::Server::HandlerResponse::Handled;
        }));
        // Catches what a route handler throws. The exception itself is ignored, so its text does
        // not reach the client; the endpoint still answers with an envelope, other paths with a
        // bare 500.
        http.set_exception_handler([](const httplib::Request& request, httplib::Response& response,
                                      std::exception_ptr) {
            if (IsEndpoint(request)) {
                response.status = 200;
                response.set_content(RequestDispatcher::RefusalBody(1, "Internal server error"),
                                     JSON_TYPE);
            } else {
                response.status = 500;
            }
        });
    }

    GameServerOptions options;
    Content content;
    ChapterAssets chapterAssets;
    std::unique_ptr<Storage> storage;
    RequestDispatcher dispatcher;
    std::unique_ptr<IdTokenVerifier> idTokens;
    httplib::Server http;
    std::thread thread;
    // Set by the listening thread when its loop returns, so that Start() stops waiting even if
    // listening fails at once and the server is never seen running.
    std::atomic<bool> listenEnded{false};
    // 0 before Start() and -1 after a failed bind. It is written before the listening thread is
    // created, so the handlers can read it without a lock.
    int boundPort = 0;
};

// The schema is prepared before any route exists, and the inner block ends the lease as soon as
// that is done.
GameServer::GameServer(GameServerOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {
    {
        Lease db = impl_->storage->Acquire();
        PrepareDatabase(*db);
    }
    impl_->Route();
}

// The thread must be joined before impl_ goes away: it uses Impl by reference, and destroying a
// joinable std::thread terminates the program.
GameServer::~GameServer() { Stop(); }

// Binding happens on the caller's thread so that a failure can be thrown from here; only the
// accept loop moves to the new thread. Do not call it while the server is running, since assigning
// over a joinable std::thread terminates the program.
void GameServer::Start() {
    Impl& impl = *impl_;
    if (impl.options.port == 0) {
        impl.boundPort = impl.http.bind_to_any_port(impl.options.bind);
    } else if (impl.http.bind_to_port(impl.options.bind, impl.options.port)) {
        impl.boundPort = impl.options.port;
    } else {
        impl.boundPort = -1;
    }
    if (impl.boundPort <= 0) {
        throw std::runtime_error("Cannot listen on " + impl.options.bind + ":" +
                                 std::to_string(impl.options.port));
    }
    // Cleared before the thread starts; an old true value would end the wait below too early.
    impl.listenEnded = false;
    impl.thread = std::thread([&impl] {
        impl.http.listen_after_bind();
        impl.listenEnded = true;
    });
    // A Stop() that came before the loop runs would be lost and leave the thread listening.
    while (!impl.http.is_running() && !impl.listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Log::Info("folio-server serves " + impl.content.root.string() + " at " + serverUri() +
              " on the database " + impl.storage->Describe());
}

void GameServer::Stop() {
    // False both before Start() and after an earlier join, which makes repeated calls and the
    // destructor harmless.
    if (impl_ && impl_->thread.joinable()) {
        impl_->http.stop();
        impl_->thread.join();
    }
}

// Uses CheckSchema() where the constructor uses PrepareDatabase(), with a single connection and no
// listening socket.
std::string GameServer::Check(const GameServerOptions& options) {
    const Content content = LoadContent(options.contentDir);
    const auto storage = OpenStorage({options.dbPath, 1});
    Lease db = storage->Acquire();
    const int version = CheckSchema(*db);
    return "content " + content.root.string() + ": " + std::to_string(content.novels.size()) +
           " novels; database " + storage->Describe() + ": schema " + std::to_string(version);
}

int GameServer::port() const { return impl_->boundPort; }

std::string GameServer::serverUri() const {
    return "http://" + impl_->options.bind + ":" + std::to_string(impl_->boundPort) + BASE_PATH;
}

}  // namespace folio::GameServer
