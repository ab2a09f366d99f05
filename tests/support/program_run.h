#pragma once
// Running one of the project's programs from a test: a shell command line whose standard
// output and error go to files of the test's folder, with TMPDIR pointing at a folder of the
// test (so temporary folders left behind are seen) and the leak checker's options for SDL.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"

namespace folio::testing {

struct ProgramRun {
    int status = -1;
    // The JSON lines of the standard output, and all of it as written.
    std::vector<Json> lines;
    std::string output;
    std::string err;
};

inline ProgramRun RunProgram(const std::string& command, const std::filesystem::path& folder,
                             const std::filesystem::path& tmp, const std::string& lsanOptions) {
    const std::filesystem::path out = folder / "stdout.txt";
    const std::filesystem::path errFile = folder / "stderr.txt";
    const std::string line = "TMPDIR=" + tmp.string() + " LSAN_OPTIONS=" + lsanOptions + " " + command + " >" +
                             out.string() + " 2>" + errFile.string();
    ProgramRun result;
    const int raw = std::system(line.c_str());
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::string text;
    while (std::getline(in, text)) {
        result.output += text + "\n";
        if (!text.empty() && text.front() == '{') {
            result.lines.push_back(Json::parse(text));
        }
    }
    std::ifstream errIn(errFile);
    std::stringstream errText;
    errText << errIn.rdbuf();
    result.err = errText.str();
    return result;
}

}  // namespace folio::testing
