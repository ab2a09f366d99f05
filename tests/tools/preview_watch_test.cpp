// folio-preview --watch as a program: the author edits the chapter while the reader shows it.
// Autoplay reads the chapter to its end and the preview stays on the last page; each edit of
// the table on disk reloads it there, with the story variables kept.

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
#include "tests/support/child_process.h"
#include "tests/support/file_text.h"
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
                   const fs::path& errFile)
        : child_(FOLIO_PREVIEW_PATH, arguments,
                 {errFile.string(), {{"TMPDIR", tmp.string()}, {"LSAN_OPTIONS", FOLIO_PREVIEW_LSAN}}}) {}

    // The next line of output; none when the program ended or the deadline passed.
    std::optional<Json> NextLine() {
        const std::optional<std::string> line = child_.ReadLine(Clock::now() + DEADLINE);
        if (!line) {
            return std::nullopt;
        }
        return Json::parse(*line);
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
        child_.Terminate();
        return child_.Wait();
    }

private:
    ChildProcess child_;
};

class PreviewWatch : public ::testing::Test {
protected:
    std::string Stderr() const { return ReadFileText(dir.path() / "stderr.txt"); }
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
    EXPECT_NE(ReadFileText(after), ReadFileText(before)) << after;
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
