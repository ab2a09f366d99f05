// folio-request: sends one raw request through the client's request channel, the way the
// reader does, and prints what the channel reports as JSON lines. For server developers.

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "engine/frame_loop.h"
#include "platform/http/curl_http_client.h"
#include "server/server_requests.h"
#include "tools/request/request_arguments.h"

namespace {

constexpr int EXIT_DONE = 0;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_TIMEOUT = 3;

void Print(const folio::Json& line) {
    // An indent of -1 keeps the object on one line, and the replace handler swaps invalid UTF-8
    // for a replacement character where dump would otherwise throw. The flush lets a program
    // reading the pipe see the line at once.
    std::cout << line.dump(-1, ' ', false, folio::Json::error_handler_t::replace) << '\n'
              << std::flush;
}

// What the command line gives. Without --repeat one request is sent; without --timeout the wait
// has no limit.
struct Arguments {
    std::string server;
    std::optional<std::string> user;
    std::vector<std::string> listen;
    int repeat = 1;
    std::optional<double> timeout;
    std::string type;
    std::vector<std::string> pairs;
};

// Queues the requests, then ticks a frame loop until `ended` reaches the repeat count. A callback
// and an error each add one to it, whether or not the request succeeded.
int Run(const Arguments& args, const folio::Json& parameters) {
    using namespace folio;
    Platform::CurlHttpClient http;
    Server::ServerRequests requests(http, Server::ServerRequests::DefaultSettings(args.server));
    Engine::FrameLoop loop;
    // The loop's hook keeps a reference to `http`, so `http` must be declared before the loop and
    // outlive it.
    loop.AddHook(Engine::FramePhase::Http, [&http](float) { http.Poll(); });

    int ended = 0;
    for (const std::string& key : args.listen) {
        requests.AddResponseListener(
            key, [key](const Json& record) { Print(Tools::ListenerLine(key, record)); });
    }
    requests.onError.Add([&ended](Server::ErrorType type, const Server::ErrorData& data) {
        Print(Tools::ErrorLine(type, data));
        ++ended;
    });
    bool waiting = false;
    loop.AddHook(Engine::FramePhase::Components, [&](float) {
        Server::IWaitHandle& handle = requests.GetWaitHandle();
        const bool now = handle.NeedToWait();
        // Prints only on the change from not waiting to waiting. A wait of 500 frames gives one
        // line; a second wait after a pause gives another.
        if (now && !waiting) {
            Print(Tools::WaitingLine(handle.text()));
        }
        waiting = now;
    });

    // These calls come before the first Tick, which is what puts the repeats into one frame.
    for (int i = 0; i < args.repeat; ++i) {
        requests.SendRequest(args.type, parameters,
                             [&ended, &args](bool success, const Json& node) {
                                 Print(Tools::CallbackLine(args.type, success, node));
                                 ++ended;
                             });
    }

    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (ended < args.repeat) {
        const auto now = std::chrono::steady_clock::now();
        // The limit is checked between ticks, so a slow tick can overrun it. The steady clock
        // keeps changes of the system time out of the measure.
        if (args.timeout && std::chrono::duration<double>(now - start).count() > *args.timeout) {
            return EXIT_TIMEOUT;
        }
        loop.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return EXIT_DONE;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    CLI::App app{"Send one request through the Folio request channel and print what it reports"};
    app.add_option("--server", args.server, "The server's novels directory URL")
        ->envname("FOLIO_SERVER_URL");
    app.add_option("--user", args.user, "The user identity object, sent first as \"user\"");
    // Without this limit CLI11 would let one --listen take several values and swallow the request
    // name that follows it.
    app.add_option("--listen", args.listen, "Print the records pushed under KEY (repeatable)")
        ->allow_extra_args(false);
    app.add_option("--repeat", args.repeat, "Queue the request N times in one frame")
        ->check(CLI::Range(1, 1'000'000));
    app.add_option("--timeout", args.timeout, "Give up after S seconds (exit status 3)")
        ->check(CLI::PositiveNumber);
    app.add_option("type", args.type, "The request name")->required();
    app.add_option("parameters", args.pairs, "KEY=VALUE; VALUE is JSON when it parses as JSON");
    app.allow_extras(false);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // exit() prints the help or the error. It returns 0 for --help, and the other codes become
        // the single usage status 2.
        const int code = app.exit(e);
        return code == 0 ? EXIT_DONE : EXIT_USAGE;
    }

    // Log lines go to standard error, so that standard output holds just the JSON lines.
    folio::ScopedLogListener logToStderr([](folio::LogLevel level, std::string_view message) {
        std::cerr << "[" << folio::LogLevelName(level) << "] " << message << '\n';
    });
    try {
        if (args.server.empty()) {
            throw std::invalid_argument("No server: give --server URL or set FOLIO_SERVER_URL");
        }
        std::optional<folio::Json> user;
        if (args.user) {
            user = folio::Tools::TryParseJson(*args.user);
            if (!user) {
                throw std::invalid_argument("--user is not JSON");
            }
        }
        const folio::Json parameters = folio::Tools::ParseRequestParameters(user, args.pairs);
        // Run is inside the try block, so a std::logic_error thrown while sending or ticking also
        // ends with status 2.
        return Run(args, parameters);
    } catch (const std::invalid_argument& e) {
        std::cerr << "folio-request: " << e.what() << '\n';
        return EXIT_USAGE;
    } catch (const std::logic_error& e) {
        std::cerr << "folio-request: " << e.what() << '\n';
        return EXIT_USAGE;
    }
}
