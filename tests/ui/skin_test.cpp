#include "ui/skin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/image.h"
#include "engine/scene_object.h"
#include "tests/support/log_capture.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "ui/build.h"

namespace folio::UI {
namespace {

// Reads "PIC w h" as a picture of that size; anything else is not a picture.
class FakeDecoder final : public Platform::IPictureDecoder {
public:
    std::shared_ptr<const Engine::Sprite> DecodePicture(std::span<const uint8_t> bytes, std::string name,
                                                        std::string* error) const override {
        const std::string text(bytes.begin(), bytes.end());
        int w = 0;
        int h = 0;
        // sscanf returns the number of fields it converted. "PIC 40 40" gives 2 and makes a 40 x
        // 40 sprite, while "garbage" stops at the first letter, gives 0 and takes the error path.
        if (std::sscanf(text.c_str(), "PIC %d %d", &w, &h) != 2) {
            if (error != nullptr) {
                *error = "not a picture";
            }
            return nullptr;
        }
        return std::make_shared<Engine::Sprite>(Engine::Sprite{name, {float(w), float(h)}, nullptr});
    }
    std::span<const std::string_view> pictureFormats() const override { return {}; }
};

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files.
        // Ids are reused, so the directory is emptied before it is created.
        dir = std::filesystem::temp_directory_path() / ("folio-skin-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void WriteFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    bool Mentions(const std::vector<std::string>& errors, const std::string& what) {
        for (const auto& e : errors) {
            if (e.find(what) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::filesystem::path dir;
    FakeDecoder decoder;
};

TEST_F(SkinTest, PicturesGetTheirBordersClampedAndThePixelsPerUnit) {
    WriteFile("panel.png", "PIC 40 40");
    WriteFile("icons.png", "PIC 192 96");
    // The first and third border numbers are the horizontal ones and the second is the bottom, as
    // the checks below show.
    WriteFile("skin.json", R"({"pixels_per_unit": 2, "font": "OpenSans",
        "sprites": {"panel": {"file": "panel.png", "border": [10, 8, 50, 6]}},
        "icon_sheet": {"file": "icons.png", "cells": [[0, 0, 96, 96], [96, 0, 96, 96]]}})");
    testing::LogCapture log;
    const Skin skin = Skin::Load(dir, decoder);
    EXPECT_TRUE(log.Errors().empty());
    const auto panel = skin.Get(SkinSprites::PANEL);
    ASSERT_NE(panel, nullptr);
    EXPECT_FLOAT_EQ(panel->pixelsPerUnit, 2);
    // 10 + 50 is wider than the 40-pixel picture: both shrink in proportion.
    EXPECT_FLOAT_EQ(panel->border.left + panel->border.right, 40);
    // The vertical pair, 8 + 6 = 14, fits into 40 pixels, so it keeps its values while the
    // horizontal pair shrinks.
    EXPECT_FLOAT_EQ(panel->border.bottom, 8);
    EXPECT_EQ(skin.font(), "OpenSans");
    ASSERT_EQ(skin.symbolCells().size(), 2u);
    EXPECT_EQ(skin.symbolCells()[SYMBOL_KEY].x, 96);  // the sheet's second cell is the key
    EXPECT_EQ(skin.symbolCells()[SYMBOL_GEM].x, 0);
}

TEST_F(SkinTest, MissingOrBrokenFilesAreNamedAndImagesShowTheirPlainColour) {
    testing::LogCapture log;
    Skin none = Skin::Load(dir, decoder);
    EXPECT_TRUE(Mentions(log.Errors(), (dir / "skin.json").string()));
    EXPECT_EQ(none.spriteCount(), 0u);

    // Both steps look for "skin.json" in the log. Without clearing, the error about the missing
    // file would satisfy the check for the malformed one.
    log.Clear();
    WriteFile("skin.json", "{not json");
    Skin::Load(dir, decoder);
    EXPECT_TRUE(Mentions(log.Errors(), "skin.json"));

    log.Clear();
    // Two different failures: button.png exists but the decoder rejects it, while panel.png is not
    // written at all.
    WriteFile("button.png", "garbage");
    WriteFile("skin.json", R"({"sprites": {"panel": {"file": "panel.png"}, "button": {"file": "button.png"}}})");
    const Skin broken = Skin::Load(dir, decoder);
    EXPECT_TRUE(Mentions(log.Errors(), (dir / "panel.png").string()));
    EXPECT_TRUE(Mentions(log.Errors(), (dir / "button.png").string()));
    EXPECT_EQ(broken.Get(SkinSprites::PANEL), nullptr);

    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::SceneObject& o = world.CreateScene("S").CreateObject("Panel");
    Engine::Image& image = Build::SlicedPanel(o, broken, SkinSprites::PANEL, Theme::PANEL);
    EXPECT_EQ(image.sprite, nullptr);
    EXPECT_EQ(image.color, Theme::PANEL);
    EXPECT_EQ(image.type, Engine::ImageType::Sliced);
}

}  // namespace
}  // namespace folio::UI
