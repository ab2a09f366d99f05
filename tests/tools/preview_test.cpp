// folio-preview as a program: autoplay on the sample's first chapter, repeated, and the inputs
// it refuses. Each run gets its own temporary folder, which must be empty again afterwards.
#include <algorithm>
#include <iterator>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/program_run.h"
#include "tests/tools/screenshot_pixels.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;

// Fixture for running the preview as a child process. Run starts it with the test's own folder and
// an empty tmp below it; Stderr and TmpIsEmpty then look at what the run left there.
class PreviewProgram : public ::testing::Test {
protected:
    ProgramRun Run(const std::string& arguments) {
        return RunProgram(std::string(FOLIO_PREVIEW_PATH) + " " + arguments, dir.path(), tmp, FOLIO_PREVIEW_LSAN);
    }
    // Reads the file anew at each call, so it must be called after the Run it is meant to
    // describe. A file that cannot be opened gives an empty string.
    std::string Stderr() const {
        std::ifstream in(dir.path() / "stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The paths are relative, so the tests need the directory that holds content as their working
    // directory. Callers add further options with a leading space.
    static std::string SampleArguments() {
        return "content/sample/first-chapter.csv --prices content/sample/first-chapter.prices.json "
               "--aliases content/sample/novels/harbor-light/chapter-1.aliases.txt --headless "
               "--autoplay";
    }
    bool TmpIsEmpty() const { return fs::is_empty(tmp); }

    // Must stay declared before tmp: members are initialised in declaration order, and tmp's
    // initialiser already uses this folder.
    TempDir dir{"folio-preview-test-"};
    // The folder is created here because is_empty throws on a path that does not exist.
    fs::path tmp = [this] {
        fs::create_directories(dir.path() / "tmp");
        return dir.path() / "tmp";
    }();
};

TEST_F(PreviewProgram, AutoplayReadsTheSampleChapterTheSameWayEveryTime) {
    const fs::path shots = dir.path() / "shots";
    // The screenshots go beside tmp and not into it, otherwise the check that tmp is empty would
    // fail.
    const ProgramRun first = Run(SampleArguments() + " --screenshots " + shots.string());
    ASSERT_EQ(first.status, 0) << Stderr();
    ASSERT_FALSE(first.lines.empty());
    // Ids in the order shown, repeats included; chatPages holds the subset drawn in the messenger
    // view.
    std::vector<int32_t> pages;
    std::vector<int32_t> chatPages;
    for (const Json& line : first.lines) {
        if (line["event"] == "page") {
            pages.push_back(line["id"].get<int32_t>());
            EXPECT_EQ(line["novel"], "preview");
            EXPECT_EQ(line["chapter"], 1);
            const std::string shot = line["screenshot"].get<std::string>();
            EXPECT_TRUE(fs::exists(shot)) << shot;
            if (line["view"] == "messenger") {
                chatPages.push_back(line["id"].get<int32_t>());
                // Chat pages have no bottom text panel in the main view's style, so the pixel
                // checks below are skipped for them.
                continue;
            }
            EXPECT_EQ(line["view"], "main");
            // The text panel (light) along the bottom, over the dark screen.
            if (line["type"] == "T" || line["type"] == "DL" || line["type"] == "DR") {
                // PixelAt also reports the picture's width, which shows that column 360 is the
                // middle of a 720 wide screen. Only the lowest colour byte is compared: above 0xD0
                // (208) counts as light, below 0x60 (96) as dark.
                int width = 0;
                EXPECT_GT(PixelAt(shot, 360, 1220, &width) & 0xFF, 0xD0u) << shot;
                EXPECT_LT(PixelAt(shot, 360, 200) & 0xFF, 0x60u) << shot;
                EXPECT_EQ(width, 720);
            }
        }
    }
    // Page 3's first answer (free) gives the trust page 4 asks for; the lamp selector waits
    // twice: for a pick, then for the confirmation. Pages 9 to 11 are the chat: the question's
    // bubble, the answer panel and the reply's bubble.
    EXPECT_EQ(pages, (std::vector<int32_t>{1, 2, 3, 4, 5, 5, 8, 9, 10, 11, 12}));
    EXPECT_EQ(chatPages, (std::vector<int32_t>{9, 10, 11}));
    std::vector<Json> chosen;
    // Keeps the output order, so the comparison below also fixes the order of the three choices.
    std::copy_if(first.lines.begin(), first.lines.end(), std::back_inserter(chosen),
                 [](const Json& line) { return line["event"] == "choose"; });
    EXPECT_EQ(chosen, (std::vector<Json>{
                          Json::parse(R"({"event":"choose","page":3,"tab":null,"index":0,"price":0,"paid":false})"),
                          Json::parse(R"({"event":"choose","page":5,"tab":null,"index":0,"price":0,"paid":false})"),
                          Json::parse(R"({"event":"choose","page":10,"tab":null,"index":0,"price":0,"paid":false})")}));
    EXPECT_EQ(first.lines[0]["text"],
              "The fog rolled in over the harbor, thick as wool, and the old lighthouse waited "
              "in the dark.");
    // The file name joins a four-digit counter and the page id, here shot 1 of page 1.
    EXPECT_EQ(first.lines[0]["screenshot"], (shots / "0001-page-1.png").string());
    // Index 2 because the typed name is reported after the lines of pages 1 and 2.
    EXPECT_EQ(first.lines[2], Json::parse(R"({"event":"type","page":2,"value":"Mara"})"));
    EXPECT_EQ(first.lines.back(), Json::parse(R"({"event":"end","chapters":1,"reason":"done"})"));
    EXPECT_TRUE(TmpIsEmpty());

    // The same screenshot folder is needed here: the paths are part of the output, so another
    // folder would make the two texts differ even if the reading were identical.
    const ProgramRun second = Run(SampleArguments() + " --screenshots " + shots.string());
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.output, first.output);
}

TEST_F(PreviewProgram, WithAssetsTheDialoguesShowTheirCharactersOverTheBackground) {
    // The sample's own asset folder, its harbor novel as the chapter's.
    const fs::path shots = dir.path() / "shots";
    const std::string novel = "content/sample/novels/harbor-light/";
    // The novel has to be named because the asset folder holds two of them, harbor-light and
    // night-train.
    const ProgramRun run = Run(novel + "chapter-2.csv --prices " + novel + "chapter-2.prices.json --aliases " + novel +
                              "chapter-2.aliases.txt --assets content/sample/assets --novel harbor-light" +
                              " --headless --autoplay --text-speed instant --screenshots " + shots.string());
    ASSERT_EQ(run.status, 0) << Stderr();
    // Stays empty if page 4 is never shown, which the assertion after the loop catches before a
    // picture is opened. If the page is shown more than once, the last shot is used.
    std::string keeper;
    for (const Json& line : run.lines) {
        if (line["event"] == "page" && line["id"] == 4) {
            keeper = line["screenshot"].get<std::string>();
        }
    }
    ASSERT_FALSE(keeper.empty()) << run.output;
    // Page 4: the keeper, dressed in the picked oilskin, stands in the right half.
    const uint32_t coat = PixelAt(keeper, 540, 650);
    // Two high bytes beside a low one mean a saturated colour. A grey pixel, whose three bytes are
    // equal, cannot be above 0xC0 and below 0x80 at once, so a dark or plain background fails.
    EXPECT_GT((coat >> 16) & 0xFF, 0xC0u) << std::hex << coat;
    EXPECT_GT((coat >> 8) & 0xFF, 0x90u) << std::hex << coat;
    EXPECT_LT(coat & 0xFF, 0x80u) << std::hex << coat;
    EXPECT_TRUE(TmpIsEmpty());
}

// A table that opens but breaks a rule ends with status 1 and one error event on standard output,
// unlike refused inputs, which give status 2 and no event.
TEST_F(PreviewProgram, ABrokenTableEndsWithTheLoadersMessage) {
    const fs::path table = dir.path() / "broken.csv";
    std::ofstream(table) << "1,,T,,,,,,,,,,,,,One,\n1,,T,,,,,,,,,,,,,Again,\n";
    const ProgramRun result = Run(table.string() + " --headless --autoplay");
    EXPECT_EQ(result.status, 1);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0]["event"], "error");
    EXPECT_NE(Stderr().find(table.string() + ":2: [Table Error] Invalid page order"),
              std::string::npos)
        << Stderr();
    EXPECT_TRUE(TmpIsEmpty());
}

// Each case must fail before any event is written, with the offending file, option or value named
// on the error output.
TEST_F(PreviewProgram, InputsItCannotUseAreRefusedWithTheirName) {
    const fs::path negative = dir.path() / "negative.json";
    std::ofstream(negative) << R"({"tip": -3})";
    const fs::path notJson = dir.path() / "prices.json";
    std::ofstream(notJson) << "{tip";
    // A plain file where a folder is needed: `a-file/shots` cannot be created below it, whatever
    // the rights of the user running the test.
    const fs::path blocker = dir.path() / "a-file";
    std::ofstream(blocker) << "x";
    // Ends with a space so that each case can append its own option directly.
    const std::string table = "content/sample/first-chapter.csv --headless --autoplay ";
    struct Case {
        std::string arguments;
        std::string named;
    };
    // The quoted names expect the quotes in the message too, so a bare `..` or `common` elsewhere
    // in the text does not satisfy them. The last case leaves out the autoplay that a headless run
    // requires.
    const Case cases[] = {
        {"no-such-table.csv --headless --autoplay", "no-such-table.csv"},
        {table + "--prices " + notJson.string(), notJson.string()},
        {table + "--prices " + negative.string(), negative.string()},
        {table + "--aliases no-such-aliases.txt", "no-such-aliases.txt"},
        {table + "--assets no-such-folder", "no-such-folder"},
        {table + "--assets content/sample/assets", "--novel"},  // harbor-light and night-train
        {table + "--assets content/sample/assets --novel ..", "\"..\""},
        {table + "--assets content/sample/assets --novel common", "\"common\""},
        {table + "--novel harbor-light", "--assets"},
        {table + "--size 720by1280", "--size"},
        {table + "--size 100x1280", "--size"},
        {table + "--text-speed warp", "--text-speed"},
        {table + "--screenshots " + (blocker / "shots").string(), blocker.string()},
        {"content/sample/first-chapter.csv --headless", "--autoplay"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = Run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments;
        EXPECT_TRUE(result.lines.empty()) << c.arguments;
        EXPECT_NE(Stderr().find(c.named), std::string::npos) << c.arguments << ": " << Stderr();
        EXPECT_TRUE(TmpIsEmpty()) << c.arguments;
    }
}

}  // namespace
}  // namespace folio::testing
