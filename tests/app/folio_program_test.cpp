// `folio` as a program: autoplay over two chapters with its lines and screenshots, what it
// refuses before any window, scripts/run.sh without a display, and the program installed to a
// prefix of its own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "core/json.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;

// How many different colours a PNG has (sampled on a grid); 0 when it does not load.
size_t ColourCount(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return 0;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    std::set<uint32_t> colours;
    for (int y = 0; y < argb->h; y += 16) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; x += 16) {
            colours.insert(row[x] & 0xFFFFFF);
        }
    }
    SDL_FreeSurface(argb);
    return colours.size();
}

// The colour at (x, y) of a PNG, and how many pixels of each half of the rows from `top` to
// `bottom` have nearly that colour: a figure's solid coat counts in its own half only. -1 each
// when the file does not load.
std::pair<int, int> HalvesLike(const std::string& path, int x, int y, int top, int bottom) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        return {-1, -1};
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    auto at = [argb](int px, int py) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + py * argb->pitch)[px];
    };
    const uint32_t wanted = at(x, y);
    std::pair<int, int> halves{0, 0};
    for (int row = top; row < std::min(bottom, argb->h); ++row) {
        for (int column = 0; column < argb->w; ++column) {
            const uint32_t colour = at(column, row);
            int distance = 0;
            for (int shift : {0, 8, 16}) {
                distance = std::max(distance, std::abs(static_cast<int>((colour >> shift) & 0xFF) -
                                                       static_cast<int>((wanted >> shift) & 0xFF)));
            }
            if (distance <= 12) {
                (column < argb->w / 2 ? halves.first : halves.second)++;
            }
        }
    }
    SDL_FreeSurface(argb);
    return halves;
}

class FolioProgram : public ::testing::Test {
protected:
    // Runs `command` (a shell line) with its output in files of the test folder.
    ProgramRun Shell(const std::string& command) { return RunProgram(command, dir.path(), tmp, FOLIO_LSAN); }
    ProgramRun Folio(const std::string& arguments) { return Shell(std::string(FOLIO_PATH) + " " + arguments); }

    TempDir dir{"folio-program-"};
    fs::path tmp = [this] {
        fs::create_directories(dir.path() / "tmp");
        return dir.path() / "tmp";
    }();
};

TEST_F(FolioProgram, AutoplayReadsTwoChaptersWithItsLinesAndScreenshots) {
    const fs::path shots = dir.path() / "shots";
    const ProgramRun run = Folio("--headless --autoplay --chapters 2 --screenshots " + shots.string());
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), Json::parse(R"({"event":"end","chapters":2,"reason":"done"})"));
    std::set<int32_t> chapters;
    int chapterEnds = 0;
    int number = 0;
    for (const Json& line : run.lines) {
        const std::string event = line["event"];
        ASSERT_NE(event, "error") << line.dump();
        if (event == "page") {
            chapters.insert(line["chapter"].get<int32_t>());
            EXPECT_FALSE(line["text"].get<std::string>().empty()) << line.dump();
            EXPECT_TRUE(line["type"] == "T" || line["type"] == "DL" || line["type"] == "DR" || line["type"] == "S" ||
                        line["type"] == "F")
                << line.dump();
        }
        if (event == "screen" && line["name"] == "chapter_end") {
            ++chapterEnds;
        }
        if (line.contains("screenshot") && !line["screenshot"].is_null()) {
            const std::string shot = line["screenshot"];
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "%04d-", ++number);
            EXPECT_EQ(fs::path(shot).filename().string().substr(0, 5), prefix);
            EXPECT_EQ(fs::path(shot).parent_path(), shots);
            EXPECT_GT(ColourCount(shot), 3u) << shot << " is blank";
        }
    }
    EXPECT_EQ(chapters, (std::set<int32_t>{1, 2}));
    EXPECT_GE(chapterEnds, 2);
    EXPECT_TRUE(fs::is_empty(tmp)) << "the temporary data and cache folders stay behind";
}

TEST_F(FolioProgram, AskingForMoreChaptersThanTheNovelHasEndsAtItsLastChapter) {
    // The last chapter's end window suggests another novel: with this one asked for, the run
    // ends there.
    const ProgramRun run = Folio("--headless --autoplay --novel harbor-light --chapters 9");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), Json::parse(R"({"event":"end","chapters":3,"reason":"last chapter"})"));
    for (const Json& line : run.lines) {
        if (line["event"] == "page") {
            EXPECT_EQ(line["novel"], "harbor-light") << line.dump();
        }
    }
}

TEST_F(FolioProgram, WithoutANovelAskedForTheRunGoesOnIntoTheNovelTheLastEndSuggests) {
    const ProgramRun run = Folio("--headless --autoplay --chapters 4");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), Json::parse(R"({"event":"end","chapters":4,"reason":"done"})"));
    std::set<std::pair<std::string, int32_t>> chapters;
    for (const Json& line : run.lines) {
        if (line["event"] == "page") {
            chapters.insert({line["novel"].get<std::string>(), line["chapter"].get<int32_t>()});
        }
    }
    EXPECT_EQ(chapters, (std::set<std::pair<std::string, int32_t>>{
                            {"harbor-light", 1}, {"harbor-light", 2}, {"harbor-light", 3}, {"night-train", 1}}));
}

// The sample's two start keys open harbor-light 2 and 3; night-train 2 then needs a key the reader
// does not have: its end of chapter is left for the novel window, where the key video gives one
// (--watch-ads), or where the run ends saying why.
TEST_F(FolioProgram, AChapterThatNeedsAMissingKeyIsOpenedByTheKeyVideoOrEndsTheRunSayingWhy) {
    const auto folders = [this](const std::string& name) {
        return " --data-dir " + (dir.path() / name / "data").string() + " --cache-dir " +
               (dir.path() / name / "cache").string();
    };
    const ProgramRun watching = Folio("--headless --autoplay --watch-ads --chapters 5" + folders("ads"));
    ASSERT_EQ(watching.status, 0) << watching.err;
    ASSERT_FALSE(watching.lines.empty());
    EXPECT_EQ(watching.lines.back(), Json::parse(R"({"event":"end","chapters":5,"reason":"done"})"));
    bool keyVideo = false;
    bool readAfterIt = false;
    for (const Json& line : watching.lines) {
        keyVideo = keyVideo ||
                   line == Json::parse(R"({"event":"ad_result","placement":"Rewarded_Keys","result":"Rewarded"})");
        readAfterIt = readAfterIt || (keyVideo && line["event"] == "page" && line["novel"] == "night-train" &&
                                      line["chapter"] == 2);
    }
    EXPECT_TRUE(keyVideo);
    EXPECT_TRUE(readAfterIt) << "night-train 2 read with the key the video gave";

    const ProgramRun without = Folio("--headless --autoplay --chapters 5" + folders("plain"));
    EXPECT_EQ(without.status, 1) << without.err;
    ASSERT_FALSE(without.lines.empty());
    EXPECT_EQ(without.lines.back()["event"], "error");
    EXPECT_EQ(without.lines.back()["message"],
              "the window of night-train cannot open chapter 2: it needs a key and none is left");
}

// SIGTERM (as a session's end or a service manager sends it) quits as the player's quit does:
// status 0, the page saved, and the next start resumes there.
TEST_F(FolioProgram, SigtermQuitsCleanlyAndTheNextStartResumesWhereItWas) {
    const std::vector<std::string> folders = {"--data-dir", (dir.path() / "data").string(), "--cache-dir",
                                              (dir.path() / "cache").string()};
    auto arguments = [&folders](std::vector<std::string> first) {
        first.insert(first.end(), folders.begin(), folders.end());
        return first;
    };
    int64_t lastPage = 0;
    {
        ChildProcess folio(FOLIO_PATH, arguments({"--headless", "--autoplay", "--novel", "harbor-light", "--chapters", "3"}),
                           {(dir.path() / "first.err").string(), {{"LSAN_OPTIONS", FOLIO_LSAN}}});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (lastPage < 4) {
            const std::optional<std::string> line = folio.ReadLine(deadline);
            ASSERT_TRUE(line.has_value()) << "no fourth page";
            const Json event = Json::parse(*line);
            ASSERT_NE(event["event"], "end") << *line;
            if (event["event"] == "page") {
                ASSERT_EQ(event["chapter"], 1) << *line;
                lastPage = event["id"].get<int64_t>();
            }
        }
        folio.Terminate();
        EXPECT_EQ(folio.Wait(), 0);
    }
    const ProgramRun again = Folio("--headless --autoplay --novel harbor-light --chapters 1 --data-dir " +
                                   (dir.path() / "data").string() + " --cache-dir " + (dir.path() / "cache").string());
    ASSERT_EQ(again.status, 0) << again.err;
    for (const Json& line : again.lines) {
        if (line["event"] == "page") {
            EXPECT_EQ(line["chapter"], 1) << line.dump();
            // The page on screen at the signal, or the one after it the walk had turned to.
            EXPECT_GE(line["id"].get<int64_t>(), lastPage) << line.dump();
            break;
        }
    }
}

TEST_F(FolioProgram, AWindowThatOpensNoChapterEndsAutoplayInsteadOfGoingRoundTheMenu) {
    const std::string folders =
        " --data-dir " + (dir.path() / "data").string() + " --cache-dir " + (dir.path() / "cache").string();
    ASSERT_EQ(Folio("--headless --autoplay --novel harbor-light --chapters 9" + folders).status, 0);
    // The novel is read to its end: its window offers no chapter to start.
    const ProgramRun again = Folio("--headless --autoplay --novel harbor-light" + folders);
    EXPECT_EQ(again.status, 1) << again.err;
    ASSERT_FALSE(again.lines.empty());
    EXPECT_EQ(again.lines.back()["event"], "error") << again.lines.back().dump();
    EXPECT_LT(again.lines.size(), 20u) << "it went round the menu";
}

TEST_F(FolioProgram, ChapterTwosCharactersStandOnTheirSidesAndItsWardrobeAndChatPlay) {
    const fs::path shots = dir.path() / "shots";
    const ProgramRun run =
        Folio("--headless --autoplay --novel harbor-light --chapters 2 --screenshots " + shots.string());
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<int32_t, std::string> pages;  // chapter 2's pages by id
    for (const Json& line : run.lines) {
        if (line["event"] == "page" && line["chapter"] == 2 && !line["screenshot"].is_null()) {
            pages.emplace(line["id"].get<int32_t>(), line["screenshot"].get<std::string>());
        }
    }
    ASSERT_TRUE(pages.contains(2) && pages.contains(4)) << run.err;
    // Above the text box, the coat of the harbor master ("DL") fills a patch of the left half,
    // the keeper's ("DR") of the right; the background has little of either colour.
    constexpr int TOP = 250;
    constexpr int BOTTOM = 950;
    constexpr int COAT_Y = 650;
    const auto [left2, right2] = HalvesLike(pages[2], 720 / 4, COAT_Y, TOP, BOTTOM);
    EXPECT_GT(left2, 4 * right2 + 20000) << pages[2] << ": " << left2 << " / " << right2;
    const auto [left4, right4] = HalvesLike(pages[4], 720 * 3 / 4, COAT_Y, TOP, BOTTOM);
    EXPECT_GT(right4, 4 * left4 + 20000) << pages[4] << ": " << left4 << " / " << right4;

    // The wardrobe takes the hair, then the coat; the storm's chat is in the messenger.
    std::vector<std::string> tabs;
    std::set<int32_t> chat;
    bool chapterTwo = false;
    for (const Json& line : run.lines) {
        if (line["event"] == "page") {
            chapterTwo = line["chapter"] == 2;
            if (chapterTwo && line["view"] == "messenger") {
                chat.insert(line["id"].get<int32_t>());
            }
        }
        if (chapterTwo && line["event"] == "choose" && line["page"] == 3) {
            tabs.push_back(line["tab"].get<std::string>());
        }
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{"VHAIR", "VCOAT"})) << run.err;
    EXPECT_EQ(chat, (std::set<int32_t>{6, 7, 8, 9})) << run.err;
}

TEST_F(FolioProgram, WhatItCannotUseIsStatusTwoBeforeAnyWindow) {
    const fs::path file = dir.path() / "a-file";
    std::ofstream(file) << "x";
    const fs::path emptyContent = dir.path() / "empty-content";
    fs::create_directories(emptyContent);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--size 10x10", "--size"},
        {"--headless", "--headless needs --autoplay"},
        {"--autoplay --headless --content " + (dir.path() / "missing").string(), "content"},
        {"--autoplay --headless --content " + emptyContent.string(), "content"},
        {"--autoplay --headless --data-dir " + (file / "data").string(), file.string()},
        {"--autoplay --headless --screenshots " + (file / "shots").string(), file.string()},
    };
    for (const auto& [arguments, says] : cases) {
        const ProgramRun run = Folio(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.err;
        EXPECT_TRUE(run.lines.empty()) << arguments;
        EXPECT_NE(run.err.find(says), std::string::npos) << arguments << ": " << run.err;
    }
}

TEST_F(FolioProgram, RunShWithoutADisplayReadsHeadlessAndNamesTheScreenshots) {
    const ProgramRun run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY FOLIO_PROGRAM=" + std::string(FOLIO_PATH) + " " +
                                FOLIO_SOURCE + "/scripts/run.sh --data-dir " + (dir.path() / "data").string() +
                                " --cache-dir " + (dir.path() / "cache").string());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("No display"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(std::string(FOLIO_SOURCE) + "/build/screenshots"), std::string::npos) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back()["event"], "end");
}

TEST_F(FolioProgram, TheInstalledProgramRunsFromItsPrefix) {
    const fs::path prefix = dir.path() / "prefix";
    const ProgramRun install =
        Shell("cmake --install " + std::string(FOLIO_BUILD_DIR) + " --strip --prefix " + prefix.string());
    ASSERT_EQ(install.status, 0) << install.err;
    ASSERT_TRUE(fs::exists(prefix / "bin" / "folio"));
    EXPECT_TRUE(fs::is_directory(prefix / "share" / "folio" / "content" / "sample"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "folio" / "texts" / "en.json"));
    EXPECT_TRUE(fs::exists(prefix / "share" / "folio" / "skin" / "skin.json"));
    // From a folder outside the checkout, with the checkout's folders out of reach by name.
    const ProgramRun run = Shell("cd " + dir.path().string() + " && " + (prefix / "bin" / "folio").string() +
                                " --headless --autoplay");
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back()["event"], "end");
}

// The reward windows in the real flow: a new account goes straight to the featured novel; the
// next run that day offers the daily reward (and the promotion while the sample's one runs)
// before any novel; the run after that offers no daily reward, and with --watch-ads watches a
// gems video first.
TEST_F(FolioProgram, TheSecondRunOfADayOffersTheDailyRewardBeforeTheNovel) {
    const std::string data = "--data-dir " + (dir.path() / "data").string();
    const auto screens = [](const ProgramRun& run) {
        std::vector<std::string> names;
        for (const Json& line : run.lines) {
            if (line["event"] == "screen") {
                names.push_back(line["name"]);
            }
            if (line["event"] == "page") {
                names.push_back("page");
            }
        }
        return names;
    };
    const auto before = [](const std::vector<std::string>& names, const std::string& name) {
        const auto at = std::find(names.begin(), names.end(), name);
        const auto novel = std::find_if(names.begin(), names.end(),
                                        [](const std::string& n) { return n == "novel" || n == "page"; });
        return at != names.end() && at < novel;
    };
    const ProgramRun first = Folio("--headless --autoplay " + data);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_FALSE(before(screens(first), "daily_reward")) << "a new account reads at once";

    const ProgramRun second = Folio("--headless --autoplay --screenshots " + (dir.path() / "shots").string() + " " + data);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::vector<std::string> names = screens(second);
    ASSERT_TRUE(before(names, "daily_reward")) << second.lines.front().dump();
    EXPECT_EQ(names.front(), "daily_reward");
    // The promotion, when one runs, also comes before the novel.
    if (std::find(names.begin(), names.end(), "promotion") != names.end()) {
        EXPECT_TRUE(before(names, "promotion"));
    }
    EXPECT_EQ(second.lines.back()["event"], "end");

    // Watching advertisements: one gems video before the novel, its reward confirmed.
    const ProgramRun third = Folio("--headless --autoplay --watch-ads " + data);
    ASSERT_EQ(third.status, 0) << third.err;
    const std::vector<std::string> again = screens(third);
    EXPECT_EQ(std::find(again.begin(), again.end(), "daily_reward"), again.end()) << "taken today already";
    bool rewardedBeforeTheNovel = false;
    for (const Json& line : third.lines) {
        if (line["event"] == "page" || (line["event"] == "screen" && line["name"] == "novel")) {
            break;
        }
        if (line["event"] == "ad_result") {
            EXPECT_EQ(line, Json::parse(R"({"event":"ad_result","placement":"Rewarded_Gems","result":"Rewarded"})"));
            rewardedBeforeTheNovel = true;
        }
    }
    EXPECT_TRUE(rewardedBeforeTheNovel) << third.err;
}

}  // namespace
}  // namespace folio::testing
