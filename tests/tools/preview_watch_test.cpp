// folio-preview --watch as a program: the author edits the chapter while the reader shows it.
// Autoplay reads the chapter to its end and the preview stays on the last page; each edit of
// the table on disk reloads it there, with the story variables kept.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/tools/screenshot_pixels.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Generous: the program runs under the address sanitizer on a loaded machine.
constexpr auto DEADLINE = std::chrono::seconds(120);
// How often a condition on the program's files is looked at while waiting for it.
constexpr auto POLL = std::chrono::milliseconds(10);

const char* HEADER =
    "id,label,type,conditions,then,else,price,bg_img,bg_anim,bg_sound,bg_effect,view,"
    "image,emotion,title,text,prompt\n";

// The loader reads a final line break as an empty row, so the tables end without one.
// The first page sets a variable the second page shows through the alias `count`; its ELSE
// actions never run.
std::string Chapter(const std::string& secondPage, const std::string& firstElse = "",
                    const std::string& more = "") {
    return std::string(HEADER) + "1,,T,,visits = 7," + firstElse + ",,,,,,,,,,The first page,\n" +
           "2,,T,,,,,,,,,,,,," + secondPage + "," + more;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Saves as editors do: a new file renamed over the old one.
void Save(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".swp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, path);
}

// The program running with its standard output on a pipe read line by line.
class RunningPreview {
public:
    RunningPreview(const std::vector<std::string>& arguments, const fs::path& tmp,
                   const fs::path& errFile) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[1], STDOUT_FILENO);
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            close(pipeFds[0]);
            setenv("TMPDIR", tmp.c_str(), 1);
            setenv("LSAN_OPTIONS", FOLIO_PREVIEW_LSAN, 1);
            std::vector<char*> argv{const_cast<char*>(FOLIO_PREVIEW_PATH)};
            for (const auto& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(FOLIO_PREVIEW_PATH, argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        fd_ = pipeFds[0];
    }
    ~RunningPreview() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }

    // The next line of output; none when the program ended or the deadline passed.
    std::optional<Json> NextLine() {
        const auto until = Clock::now() + DEADLINE;
        for (;;) {
            if (const size_t end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return Json::parse(line);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd readable{fd_, POLLIN, 0};
            if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char chunk[4096];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got <= 0) {
                return std::nullopt;
            }
            buffered_.append(chunk, static_cast<size_t>(got));
        }
    }
    // Lines up to and including the next "end" line.
    std::vector<Json> LinesToEnd() {
        std::vector<Json> lines;
        while (auto line = NextLine()) {
            lines.push_back(*line);
            if ((*line)["event"] == "end" || (*line)["event"] == "error") {
                break;
            }
        }
        return lines;
    }
    // Asks the program to close (as the window's close does) and gives its exit status.
    int Stop() {
        kill(pid_, SIGTERM);
        int raw = 0;
        waitpid(pid_, &raw, 0);
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return *status_;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

class PreviewWatch : public ::testing::Test {
protected:
    std::string Stderr() const { return ReadAll(dir.path() / "stderr.txt"); }
    // Waits until the program's error output holds `text`.
    bool StderrGets(const std::string& text) const {
        const auto until = Clock::now() + DEADLINE;
        while (Clock::now() < until) {
            if (Stderr().find(text) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(POLL);
        }
        return false;
    }
    std::vector<Json> Pages(const std::vector<Json>& lines) {
        std::vector<Json> pages;
        for (const auto& line : lines) {
            if (line["event"] == "page") {
                pages.push_back(line);
            }
        }
        return pages;
    }

    TempDir dir{"folio-preview-watch-test-"};
    fs::path tmp = [this] {
        fs::create_directories(dir.path() / "tmp");
        return dir.path() / "tmp";
    }();
    fs::path table = dir.path() / "chapter.csv";
    fs::path aliases = dir.path() / "aliases.txt";
    fs::path prices = dir.path() / "prices.json";
    fs::path shots = dir.path() / "shots";
};

TEST_F(PreviewWatch, AnEditedPageShowsItsNewTextOnTheSamePageWithTheVariablesKept) {
    std::ofstream(table) << Chapter("Night number {count}");
    std::ofstream(aliases) << "title:count={visits};";
    std::ofstream(prices) << R"({"tip": 3})";
    RunningPreview preview(
        {table.string(), "--aliases", aliases.string(), "--prices", prices.string(), "--watch",
         "--headless", "--autoplay", "--text-speed", "instant", "--screenshots", shots.string()},
        tmp, dir.path() / "stderr.txt");

    const std::vector<Json> first = Pages(preview.LinesToEnd());
    ASSERT_EQ(first.size(), 2u) << Stderr();
    EXPECT_EQ(first[1]["id"], 2);
    EXPECT_EQ(first[1]["text"], "Night number 7");

    // The page on screen is edited; a jump to a missing label is a lint finding, not a fault.
    Save(table, Chapter("Morning number {count}", "goto = nowhere"));
    const std::vector<Json> reloaded = Pages(preview.LinesToEnd());
    ASSERT_FALSE(reloaded.empty()) << Stderr();
    EXPECT_EQ(reloaded[0]["id"], 2);
    EXPECT_EQ(reloaded[0]["text"], "Morning number 7");
    const std::string before = first[1]["screenshot"].get<std::string>();
    const std::string after = reloaded[0]["screenshot"].get<std::string>();
    EXPECT_NE(ReadAll(after), ReadAll(before)) << after;
    EXPECT_GT(PixelAt(after, 360, 1220) & 0xFF, 0xD0u) << "the text panel is on screen: " << after;
    EXPECT_GT(PixelAt(after, 360, 100) & 0xFF, 0xD0u) << "the problem panel is over it: " << after;
    EXPECT_LT(PixelAt(before, 360, 100) & 0xFF, 0x60u) << "no panel without problems: " << before;
    EXPECT_TRUE(StderrGets(table.string() + ":2: [Table Error] Label 'nowhere' not found"))
        << Stderr();

    // The alias file is watched too.
    Save(aliases, "title:count=visit {visits};");
    const std::vector<Json> realiased = Pages(preview.LinesToEnd());
    ASSERT_FALSE(realiased.empty()) << Stderr();
    EXPECT_EQ(realiased[0]["id"], 2);
    EXPECT_EQ(realiased[0]["text"], "Morning number visit 7");

    // So is the price table; a broken one is named and changes nothing.
    Save(prices, "{tip");
    EXPECT_TRUE(StderrGets(prices.string())) << Stderr();
    Save(prices, R"({"tip": 5})");
    const std::vector<Json> repriced = Pages(preview.LinesToEnd());
    ASSERT_FALSE(repriced.empty()) << Stderr();
    EXPECT_EQ(repriced[0]["id"], 2);

    // The page goes; the nearest earlier one opens.
    Save(table, std::string(HEADER) + "1,,T,,,,,,,,,,,,,Only {count} left,");
    const std::vector<Json> shortened = Pages(preview.LinesToEnd());
    ASSERT_FALSE(shortened.empty()) << Stderr();
    EXPECT_EQ(shortened[0]["id"], 1);
    EXPECT_EQ(shortened[0]["text"], "Only visit 7 left");

    EXPECT_EQ(preview.Stop(), 0) << Stderr();
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(PreviewWatch, ATableThatDoesNotLoadKeepsTheLastGoodOneAndShowsWhy) {
    std::ofstream(table) << Chapter("Still here");
    RunningPreview preview({table.string(), "--watch", "--headless", "--autoplay", "--text-speed",
                            "instant", "--screenshots", shots.string()},
                           tmp, dir.path() / "stderr.txt");
    ASSERT_EQ(Pages(preview.LinesToEnd()).size(), 2u) << Stderr();

    Save(table, std::string(HEADER) + "1,,T,,,,,,,,,,,,,One,\n1,,T,,,,,,,,,,,,,Again,");
    ASSERT_TRUE(StderrGets(table.string() + ":3: [Table Error] Invalid page order")) << Stderr();
    // The panel over the page still on screen.
    const fs::path panel = shots / "0003-problems.png";
    const auto until = Clock::now() + DEADLINE;
    while (!fs::exists(panel) && Clock::now() < until) {
        std::this_thread::sleep_for(POLL);
    }
    ASSERT_TRUE(fs::exists(panel)) << Stderr();
    EXPECT_GT(PixelAt(panel.string(), 360, 1220) & 0xFF, 0xD0u) << "the page stays: " << panel;

    // Mended, the chapter reloads on the page that stayed.
    Save(table, Chapter("Mended"));
    const std::vector<Json> mended = Pages(preview.LinesToEnd());
    ASSERT_FALSE(mended.empty()) << Stderr();
    EXPECT_EQ(mended[0]["id"], 2);
    EXPECT_EQ(mended[0]["text"], "Mended");
    const std::string shot = mended[0]["screenshot"].get<std::string>();
    EXPECT_LT(PixelAt(shot, 360, 100) & 0xFF, 0x60u)
        << "the panel goes with the problems: " << shot;
    EXPECT_EQ(preview.Stop(), 0) << Stderr();
}

TEST_F(PreviewWatch, AChapterThatDoesNotLoadAtFirstWaitsForItsMending) {
    std::ofstream(table) << std::string(HEADER) + "2,,T,,,,,,,,,,,,,Two,\n1,,T,,,,,,,,,,,,,One,";
    RunningPreview preview(
        {table.string(), "--watch", "--headless", "--autoplay", "--text-speed", "instant"}, tmp,
        dir.path() / "stderr.txt");
    ASSERT_TRUE(StderrGets(table.string() + ":3: [Table Error] Invalid page order")) << Stderr();
    Save(table, Chapter("Now it loads"));
    const std::vector<Json> lines = preview.LinesToEnd();
    const std::vector<Json> pages = Pages(lines);
    ASSERT_EQ(pages.size(), 2u) << Stderr();
    EXPECT_EQ(pages[0]["id"], 1);
    EXPECT_EQ(pages[1]["text"], "Now it loads");
    EXPECT_EQ(lines.back()["event"], "end");
    EXPECT_EQ(preview.Stop(), 0) << Stderr();
    EXPECT_TRUE(fs::is_empty(tmp));
}

}  // namespace
}  // namespace folio::testing
