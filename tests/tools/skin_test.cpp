/*
 * Runs the skin generator once for the suite, into a temporary folder, then checks what it left
 * there: the bytes against the committed copy, the JSON description against the pictures it names,
 * and the size and transparency of selected pictures. Static members carry the folder and the exit
 * status from the suite set-up to the fixture's tests, which assert a zero status before they read
 * anything. A separate test outside the fixture gives the tool an output path that cannot be
 * created.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/tools/generated_files.h"

namespace folio::tools::testing {
namespace {

const std::filesystem::path COMMITTED = std::filesystem::path(FOLIO_SOURCE_ROOT) / "ui" / "skin";

class SkinTest : public ::testing::Test {
protected:
    // Called once before the first test, so the tests share one run and must leave the folder
    // unchanged. A failed run is only recorded here; each test then stops at its own status check.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        status_ = RunTool(FOLIO_SKIN_PATH, "--out " + folder_->path().string());
    }
    static void TearDownTestSuite() { delete folder_; }
    static nlohmann::json Json() {
        return nlohmann::json::parse(ReadBytes(folder_->path() / "skin.json"));
    }
    static TempFolder* folder_;
    static int status_;
};
TempFolder* SkinTest::folder_ = nullptr;
int SkinTest::status_ = -1;

TEST_F(SkinTest, RegeneratesTheCommittedSkinByteForByte) {
    ASSERT_EQ(status_, 0);
    ExpectSameFiles(folder_->path(), COMMITTED);
}

TEST_F(SkinTest, DescribesEverySpriteWithBordersInsideItsPicture) {
    ASSERT_EQ(status_, 0);
    const nlohmann::json skin = Json();
    EXPECT_EQ(skin["pixels_per_unit"], 2);
    EXPECT_EQ(skin["font"], "OpenSans");
    const char* names[] = {"panel", "button", "button_pressed", "button_disabled", "button_paid",
                           "toggle_on", "toggle_off", "input_frame", "bubble_left",
                           "bubble_right", "progress_back", "progress_fill", "spinner",
                           "shutter_background", "gem", "key", "close", "back", "plate", "card",
                           "settings", "share"};
    // With the lookups below, an equal count also rules out sprites that are not listed: 22
    // distinct names, each found, leave no room for another.
    EXPECT_EQ(skin["sprites"].size(), std::size(names));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const nlohmann::json& sprite = skin["sprites"][name];
        ASSERT_TRUE(sprite.is_object());
        EXPECT_EQ(sprite["file"], std::string(name) + ".png");
        const PngPicture picture = LoadPng(folder_->path() / sprite["file"].get<std::string>());
        ASSERT_TRUE(picture);
        // The order is left, bottom, right, top. Opposite borders may meet but not overlap: a
        // picture 160 wide accepts 80 + 80 and rejects 81 + 80.
        const auto border = sprite["border"].get<std::vector<int>>();
        ASSERT_EQ(border.size(), 4u);
        EXPECT_LE(border[0] + border[2], Width(picture));   // left + right
        EXPECT_LE(border[1] + border[3], Height(picture));  // bottom + top
        for (int side : border) EXPECT_GE(side, 0);
    }
}

TEST_F(SkinTest, PicturesHaveTheirSizesAndTransparentCorners) {
    ASSERT_EQ(status_, 0);
    struct Case {
        const char* file;
        int width, height;
        bool transparentCorner;
        bool filledCentre = true;  // false for the spinner's ring and the two-cell sheet
    };
    const Case cases[] = {
        {"shutter_background.png", 1440, 2560, false},  // the whole 720 x 1280 screen
        {"panel.png", 160, 160, true},    {"card.png", 192, 192, true},
        {"button.png", 200, 100, true},   {"button_paid.png", 200, 100, true},
        {"bubble_left.png", 200, 164, true}, {"toggle_on.png", 120, 68, true},
        {"gem.png", 96, 96, true},        {"key.png", 96, 96, true},
        {"close.png", 72, 72, true},      {"back.png", 72, 72, true},
        {"spinner.png", 128, 128, true, false}, {"icons.png", 192, 96, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PngPicture picture = LoadPng(folder_->path() / c.file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(Width(picture), c.width);
        EXPECT_EQ(Height(picture), c.height);
        // An opaque picture must have no alpha channel at all, not merely one filled with 255.
        EXPECT_EQ(HasAlphaChannel(picture), c.transparentCorner);
        if (c.transparentCorner) {
            EXPECT_EQ(AlphaAt(picture, 0, 0), 0);
            // Both sides are bools, so a false filledCentre demands a fully transparent centre
            // rather than skipping the check. On the 192 x 96 sheet the point is (96, 48).
            EXPECT_EQ(AlphaAt(picture, c.width / 2, c.height / 2) > 0, c.filledCentre);
        }
    }
    // The shutter backdrop is the one big picture: keep it small on the wire.
    EXPECT_LT(std::filesystem::file_size(folder_->path() / "shutter_background.png"), 400u * 1024);
}

TEST_F(SkinTest, IconSheetCellsAreTheGemAndTheKeyInsideTheSheet) {
    ASSERT_EQ(status_, 0);
    const nlohmann::json sheet = Json()["icon_sheet"];
    EXPECT_EQ(sheet["file"], "icons.png");
    const PngPicture picture = LoadPng(folder_->path() / "icons.png");
    ASSERT_TRUE(picture);
    ASSERT_EQ(sheet["cells"].size(), 2u);
    for (const nlohmann::json& cell : sheet["cells"]) {
        const auto [x, y, w, h] = std::array<int, 4>{cell[0], cell[1], cell[2], cell[3]};
        EXPECT_LE(x + w, Width(picture));
        EXPECT_LE(y + h, Height(picture));
        EXPECT_GT(AlphaAt(picture, x + w / 2, y + h / 2), 0);  // something is drawn in each
    }
}

TEST(SkinTool, RefusesAFolderItCannotWrite) {
    TempFolder folder;
    // A plain file stands where the tool needs a directory, so nothing can be created beneath it.
    const std::filesystem::path blocker = folder.path() / "file";
    std::ofstream(blocker) << "x";
    EXPECT_EQ(RunTool(FOLIO_SKIN_PATH, "--out " + (blocker / "skin").string() + " 2>/dev/null"), 1);
}

}  // namespace
}  // namespace folio::tools::testing
