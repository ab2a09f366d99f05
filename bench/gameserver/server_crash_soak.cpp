// folio-server-crash-soak: kills folio-server with SIGKILL many times during a write load of
// several readers and restarts it on the same database; prints the results and exits 1 when
// a write was lost or doubled, the database failed its integrity check or a reader got a
// wrong answer.
//
//   folio-server-crash-soak --server PATH [--seed N] [--kills N] [--readers N] [--saves N]

#include <CLI/CLI.hpp>

#include <iostream>
#include <random>

#include "tests/support/server_crash_soak.h"

int main(int argc, char** argv) {
    CLI::App app{"folio-server-crash-soak: the game server killed during a write load"};
    folio::testing::ServerCrashOptions options;
    options.serverProgram = FOLIO_SERVER_PROGRAM;
    options.seed = std::random_device{}();
    options.kills = 30;
    options.clients = 4;
    options.savesPerClient = 300;
    options.deadline = std::chrono::seconds(600);
    app.add_option("--server", options.serverProgram, "the folio-server program")->capture_default_str();
    app.add_option("--seed", options.seed, "seed of the kill moments and the readers (default: random)");
    app.add_option("--kills", options.kills, "SIGKILLs to send")->capture_default_str();
    app.add_option("--readers", options.clients, "readers writing at once")->capture_default_str();
    app.add_option("--saves", options.savesPerClient, "saves per reader")->capture_default_str();
    CLI11_PARSE(app, argc, argv);
    const folio::testing::ServerCrashResult result = folio::testing::RunServerCrashSoak(options);
    std::cout << result.Table();
    std::cout << (result.passed() ? "PASS" : "FAIL") << " (replay with --seed " << options.seed
              << ")\n";
    return result.passed() ? 0 : 1;
}
