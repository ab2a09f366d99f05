// folio: the interactive-story reader. Starts the embedded game server (or uses the one
// named by --server or FOLIO_SERVER_URL), opens the reader window and runs start-up, the
// novels menu and the chapters; with --autoplay it reads by itself and prints JSON lines.
//
// Exit status: 0 done or the window closed; 1 autoplay failed; 2 bad usage or cannot start
// (the error stream says why); 3 no window.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/program/command_line.h"
#include "app/program/folio_run.h"
#include "platform/storage/app_directories.h"

namespace {

// The folder of the running program (from /proc/self/exe, else argv[0]).
std::filesystem::path ProgramFolder(const char* argv0) {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        exe = std::filesystem::absolute(argv0, error);
    }
    return exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace folio;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    auto parsed = App::ParseFolioCommandLine(arguments, &Platform::ReadProcessEnvironment, std::cout, std::cerr);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    return App::RunFolio(std::get<App::FolioOptions>(parsed), ProgramFolder(argv[0]), std::cout, std::cerr);
}
