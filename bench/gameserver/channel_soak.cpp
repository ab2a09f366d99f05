// folio-channel-soak: the full channel soak. A reading session of many mixed requests goes
// through the request channel and the fault proxy to one game server, and straight to
// another; prints the counts and exits 1 unless every request was answered exactly once, in
// order, and both servers ended in the same state.
//
//   folio-channel-soak [--seed N] [--requests N] [--rate R] [--timeout-ms N]

#include <CLI/CLI.hpp>

#include <iostream>
#include <random>

#include "tests/support/channel_soak.h"

int main(int argc, char** argv) {
    CLI::App app{"folio-channel-soak: request channel under injected network faults"};
    folio::testing::ChannelSoakOptions options;
    options.seed = std::random_device{}();
    int timeoutMs = 800;
    app.add_option("--seed", options.seed, "seed of the session and the fault schedule (default: random)");
    app.add_option("--requests", options.requests, "requests in the session")->capture_default_str();
    app.add_option("--rate", options.faultRate, "share of requests that get a fault")->capture_default_str();
    app.add_option("--timeout-ms", timeoutMs, "client timeout; delayed answers come 25 % later")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    options.clientTimeout = std::chrono::milliseconds(timeoutMs);
    options.delay = std::chrono::milliseconds(timeoutMs + timeoutMs / 4);
    const folio::testing::ChannelSoakResult result = folio::testing::RunChannelSoak(options);
    std::cout << result.Table();
    std::cout << (result.passed() ? "PASS" : "FAIL") << " (replay with --seed " << options.seed
              << ")\n";
    return result.passed() ? 0 : 1;
}
