/*
 * Runs the sample asset generator once and checks what it wrote from several sides. The fixture
 * keeps the output folder and the exit status for the whole suite, and the tests only read them,
 * so they do not depend on each other's order. They compare the files with the committed ones,
 * then look into pictures, prefabs and sounds by decoding them with cairo, a JSON parser and
 * vorbisfile. Since a failed run would leave files missing everywhere, each test asserts the
 * status before it opens anything.
 */
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <nlohmann/json.hpp>

#include "reader_ui/chapter_prefabs.h"
#include "tests/tools/generated_files.h"

namespace folio::tools::testing {
namespace {

namespace fs = std::filesystem;
// Built from the source root, so the committed files are found from any working directory.
const fs::path SAMPLE = fs::path(FOLIO_SOURCE_ROOT) / "content" / "sample";

// Shares one generator run among the tests through static members. A test that changed a file
// under Out() would disturb the others.
class SampleAssetsTest : public ::testing::Test {
protected:
    // Called by GoogleTest once, before the first test of the suite. The contact sheet is written
    // beside `out`, not inside it, so it does not count among the generated assets.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        status_ = RunTool(FOLIO_SAMPLE_ASSETS_PATH, "--out " + (folder_->path() / "out").string() +
                                                        " --sheet " + (folder_->path() / "sheet.png").string());
    }
    // After this the pointer is no longer valid, so Out() and Prefab() may be used only from
    // within the suite's tests.
    static void TearDownTestSuite() { delete folder_; }
    static fs::path Out() { return folder_->path() / "out"; }
    // Takes a path relative to the output folder. A text that is not JSON throws, which GoogleTest
    // reports as a failure of the running test.
    static nlohmann::json Prefab(const std::string& path) {
        return nlohmann::json::parse(ReadBytes(Out() / path));
    }
    static TempFolder* folder_;
    static int status_;
};
TempFolder* SampleAssetsTest::folder_ = nullptr;
// Starts at a value other than 0, so the status checks fail unless a run has really returned
// success.
int SampleAssetsTest::status_ = -1;

// A change in the generator's output has to be committed together with the regenerated files under
// content/sample, or this comparison fails.
TEST_F(SampleAssetsTest, RegeneratesTheCommittedAssetsByteForByte) {
    ASSERT_EQ(status_, 0);
    for (const char* sub : {"assets", "pictures", "sounds"}) {
        SCOPED_TRACE(sub);
        ExpectSameFiles(Out() / sub, SAMPLE / sub);
    }
}

TEST_F(SampleAssetsTest, StaysWithinEightMegabytesAndDrawsAContactSheet) {
    ASSERT_EQ(status_, 0);
    uintmax_t total = 0;
    // Sums the sizes on disk of the files under `out`; the limit is 8 x 1024 x 1024 = 8388608
    // bytes.
    for (const auto& [name, path] : ListFiles(Out())) total += fs::file_size(path);
    EXPECT_LE(total, 8u * 1024 * 1024);
    const PngPicture sheet = LoadPng(folder_->path() / "sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_GT(Height(sheet), 1000);
}

// Every name the sample chapters and their aliases use, as the asset it must be.
TEST_F(SampleAssetsTest, DrawsEveryAssetTheSampleChaptersName) {
    ASSERT_EQ(status_, 0);
    const char* files[] = {
        "assets/harbor-light/backgrounds/harbor.png",
        "assets/harbor-light/backgrounds/harbor_festive.png",
        "assets/harbor-light/backgrounds/lighthouse.png",
        "assets/harbor-light/backgrounds/tower_top.png",
        "assets/harbor-light/backgrounds/tower_top_red.png",
        "assets/harbor-light/backgrounds/tower_top_blue.png",
        "assets/harbor-light/backgrounds/tower_top_gold.png",
        "assets/harbor-light/backgrounds/locker_room.png",
        "assets/harbor-light/backgrounds/storm.png",
        "assets/harbor-light/backgrounds/sunrise.png",
        "assets/harbor-light/backgrounds/sunset.png",
        "assets/night-train/backgrounds/platform.png",
        "assets/night-train/backgrounds/carriage.png",
        "assets/night-train/backgrounds/night_field.png",
        "assets/common/effects/fog.prefab.json",
        "assets/common/effects/steam.prefab.json",
        "assets/common/effects/rain.prefab.json",
        "assets/common/effects/rain_heavy.prefab.json",
        "assets/common/effects/lightning.prefab.json",
        "assets/common/sounds/wind.ogg",
        "assets/harbor-light/sounds/waves.ogg",
        "assets/harbor-light/sounds/waves_night.ogg",
        "assets/harbor-light/sounds/bell.ogg",
        "assets/harbor-light/sounds/theme.ogg",
        "assets/night-train/sounds/rails.ogg",
        "sounds/menu.ogg",
        "assets/harbor-light/figures/old_sailor.prefab.json",
        "assets/harbor-light/figures/harbor_master.prefab.json",
        "assets/harbor-light/figures/keeper.prefab.json",
        "assets/harbor-light/figures/keeper_red.prefab.json",
        "assets/harbor-light/figures/keeper_blue.prefab.json",
        "assets/harbor-light/figures/keeper_gold.prefab.json",
        "assets/night-train/figures/conductor.prefab.json",
        "assets/night-train/figures/traveller.prefab.json",
        "assets/harbor-light/parts/keeper_body_part.prefab.json",
        "assets/harbor-light/parts/keeper_face_part.prefab.json",
        "assets/harbor-light/parts/keeper_coat_oilskin_part.prefab.json",
        "assets/harbor-light/parts/keeper_coat_wool_part.prefab.json",
        "assets/harbor-light/parts/keeper_hair_tied_part.prefab.json",
        "assets/harbor-light/parts/keeper_hair_loose_part.prefab.json",
        "assets/harbor-light/options/lamp_red.prefab.json",
        "assets/harbor-light/options/lamp_blue.prefab.json",
        "assets/harbor-light/options/lamp_gold.prefab.json",
        "assets/harbor-light/options/hair_tied.prefab.json",
        "assets/harbor-light/options/hair_loose.prefab.json",
        "assets/harbor-light/options/coat_oilskin.prefab.json",
        "assets/harbor-light/options/coat_wool.prefab.json",
    };
    // A non-fatal check, so one run lists every missing file by name.
    for (const char* file : files) EXPECT_TRUE(fs::is_regular_file(Out() / file)) << file;
    // The menu music is what the sample's settings play.
    const nlohmann::json settings = nlohmann::json::parse(ReadBytes(SAMPLE / "settings.json"));
    EXPECT_EQ(settings["common_info"]["menu_audio"], "sounds/menu.ogg");
    // Names stay in [a-z0-9_-] and one name means one thing within a novel plus common.
    std::map<std::string, std::set<std::string>> namesPerLabel;
    for (const auto& [name, path] : ListFiles(Out() / "assets")) {
        const fs::path relative(name);
        // The first path element is the novel's folder or `common`: `night-train/sounds/rails.ogg`
        // gives `night-train`.
        const std::string label = *relative.begin();
        // Pictures that prefabs are made of are reached by path, not by asset name, so names such
        // as `body` may recur from one figure's folder to the next.
        if (relative.string().find("/images/") != std::string::npos) continue;
        std::string stem = relative.filename().string();
        // Cuts at the first dot, so `keeper.prefab.json` gives `keeper` and `wind.ogg` gives
        // `wind`. The kind of file and its folder are lost on purpose: a sound and a figure with
        // the same stem count as a clash.
        stem = stem.substr(0, stem.find('.'));
        EXPECT_EQ(stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-"), std::string::npos)
            << name;
        // insert reports false in `second` when the stem is already in the label's set, which is
        // how a duplicate shows.
        EXPECT_TRUE(namesPerLabel[label].insert(stem).second) << "two assets named " << stem;
    }
    // The two novels may share names with each other, but not with `common`, whose names are
    // visible from both.
    for (const std::string novel : {"harbor-light", "night-train"}) {
        for (const std::string& common : namesPerLabel["common"]) {
            EXPECT_EQ(namesPerLabel[novel].count(common), 0u) << common << " in " << novel;
        }
    }
}

TEST_F(SampleAssetsTest, PicturesHaveTheirSizesAndTransparency) {
    ASSERT_EQ(status_, 0);
    struct Case {
        const char* file;
        int width, height;
        bool alpha;
    };
    // One sample of each kind of picture. Opaque ones must have no alpha channel at all, not
    // merely full alpha.
    const Case cases[] = {
        {"assets/harbor-light/backgrounds/harbor.png", 960, 1280, false},
        {"assets/night-train/backgrounds/carriage.png", 960, 1280, false},
        {"assets/harbor-light/images/figures/old_sailor/body.png", 600, 1200, true},
        {"assets/night-train/images/figures/traveller/face_afraid.png", 200, 176, true},
        {"pictures/harbor-light-cover.png", 480, 640, false},
        {"pictures/night-train-header.png", 960, 400, false},
        {"pictures/loading.png", 720, 1280, false},
        {"pictures/footer-news.png", 256, 256, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const PngPicture picture = LoadPng(Out() / c.file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(Width(picture), c.width);
        EXPECT_EQ(Height(picture), c.height);
        EXPECT_EQ(HasAlphaChannel(picture), c.alpha);
        if (c.alpha) {
            // The top left corner lies outside the drawn shape, so it must be fully transparent.
            EXPECT_EQ(AlphaAt(picture, 0, 0), 0);
        }
    }
}

// Walks a prefab node tree, checking that every picture it draws is in the label.
void ExpectPicturesExist(const nlohmann::json& node, const fs::path& label) {
    // The node is const, so operator[] cannot add a missing key: `components` and `children` must
    // be present in each node, if only as empty arrays.
    for (const nlohmann::json& component : node["components"]) {
        if (component["type"] == "Image") {
            // Picture paths are relative to the label's folder, so a prefab cannot be checked
            // without knowing which novel it belongs to.
            EXPECT_TRUE(fs::is_regular_file(label / component["picture"].get<std::string>()))
                << component["picture"];
        }
    }
    // The label stays the same all the way down, because nested nodes name their pictures from the
    // same folder.
    for (const nlohmann::json& child : node["children"]) ExpectPicturesExist(child, label);
}

// Gives the first component of that type on this node alone, without searching children, or null.
// The pointer leads into the given node, so it must not outlive it, and a temporary must not be
// passed.
const nlohmann::json* FindComponent(const nlohmann::json& node, const std::string& type) {
    for (const nlohmann::json& component : node["components"]) {
        if (component["type"] == type) return &component;
    }
    return nullptr;
}

TEST_F(SampleAssetsTest, PrefabsReadAndFiguresHaveFiveFacesAndPartsTheirPlace) {
    ASSERT_EQ(status_, 0);
    for (const auto& [name, path] : ListFiles(Out() / "assets")) {
        // `.prefab.json` has 12 characters. The length is tested first because size() - 12 is
        // unsigned: for a shorter name it would wrap round and substr would throw.
        if (name.size() < 12 || name.substr(name.size() - 12) != ".prefab.json") continue;
        SCOPED_TRACE(name);
        const nlohmann::json node = nlohmann::json::parse(ReadBytes(path));
        const fs::path label = Out() / "assets" / *fs::path(name).begin();
        // The name inside the prefab must equal its file name without the ending, so
        // `keeper_red.prefab.json` has to hold `keeper_red`.
        EXPECT_EQ(node["name"], fs::path(name).filename().string().substr(0, fs::path(name).filename().string().size() - 12));
        ExpectPicturesExist(node, label);
        // The reader's own prefab readers accept it (components, fields, pictures, modifiers).
        const std::string stem = fs::path(name).filename().string();
        // The callback answers whether a picture exists below the label. An empty result means the
        // reader has no complaint; otherwise the failure prints its message.
        EXPECT_EQ(Reader::UI::ValidateChapterPrefab(stem.substr(0, stem.size() - 12), ReadBytes(path),
                                                    [&](std::string_view picture) {
                                                        return fs::is_regular_file(label / std::string(picture));
                                                    }),
                  std::nullopt);
        // Effects are simulated: every one has particles or lightning under its root.
        if (name.rfind("common/effects/", 0) == 0) {
            bool simulated = false;
            for (const nlohmann::json& child : node["children"]) {
                // Looks at the root's direct children only, so a simulation placed deeper would
                // not be found.
                simulated = simulated || FindComponent(child, "particles") || FindComponent(child, "lightning");
            }
            EXPECT_TRUE(simulated);
        }
        // Only prefabs with changing faces have this component; the others skip the block.
        if (const nlohmann::json* emotions = FindComponent(node, "EmotionPart")) {
            EXPECT_EQ((*emotions)["default"], "neutral");
            std::set<std::string> children;
            // Collects the names of the direct children, since each emotion refers to the child to
            // show by its name.
            for (const nlohmann::json& child : node["children"]) children.insert(child["name"]);
            for (const char* emotion : {"neutral", "smile", "worried", "determined", "afraid"}) {
                // Fatal, because the next line reads this key from a const object, where a missing
                // key is not allowed.
                ASSERT_TRUE((*emotions)["emotions"].contains(emotion)) << emotion;
                EXPECT_EQ(children.count((*emotions)["emotions"][emotion]), 1u) << emotion;
            }
        }
        // part_rect holds x, y, width and height within the 600 x 1200 figure. A part at x 200
        // with width 200 ends at 400 and fits; its node must then have that same width and height,
        // or the picture would be scaled when shown.
        if (const nlohmann::json* part = FindComponent(node, "PartInfo")) {
            const auto size = (*part)["image_size"].get<std::vector<int>>();
            const auto rect = (*part)["part_rect"].get<std::vector<int>>();
            EXPECT_EQ(size, (std::vector<int>{600, 1200}));
            EXPECT_LE(rect[0] + rect[2], size[0]);
            EXPECT_LE(rect[1] + rect[3], size[1]);
            EXPECT_EQ(node["rect"]["size"], (std::vector<int>{rect[2], rect[3]}));
        }
    }
}

// Paints each (picture, x, y) onto a transparent 600 x 1200 figure, in order.
PngPicture Compose(const std::vector<std::tuple<fs::path, int, int>>& layers) {
    // A new ARGB32 surface starts fully transparent, so nothing needs clearing before the first
    // layer.
    PngPicture out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 1200));
    cairo_t* cr = cairo_create(out.get());
    for (const auto& [file, x, y] : layers) {
        const PngPicture layer = LoadPng(file);
        EXPECT_TRUE(layer) << file;
        // The function returns a value, so a fatal assertion cannot be used in it. The failure is
        // recorded above and the layer left out.
        if (!layer) continue;
        // x and y place the layer's top left corner, measured from the figure's top left corner.
        cairo_set_source_surface(cr, layer.get(), x, y);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    // cairo may still hold pending drawing; the flush is needed before the caller reads the bytes
    // directly.
    cairo_surface_flush(out.get());
    return out;
}

// The keeper's parts, put where their PartInfo says, give the whole keeper figure back.
TEST_F(SampleAssetsTest, KeeperPartsReassembleIntoTheWholeFigure) {
    ASSERT_EQ(status_, 0);
    const fs::path label = Out() / "assets/harbor-light";
    std::vector<std::tuple<fs::path, int, int>> parts;
    // Paint order, from back to front: the coat and the hair must come after the body they cover.
    // Another order gives another picture.
    for (const char* part : {"body", "coat_wool", "hair_tied", "face"}) {
        const nlohmann::json node = Prefab("assets/harbor-light/parts/keeper_" + std::string(part) + "_part.prefab.json");
        const auto rect = (*FindComponent(node, "PartInfo"))["part_rect"].get<std::vector<int>>();
        // The face part draws through its children, the other parts on their own node. The first
        // child has to be the neutral face, because that is the one compared with in the whole
        // figure.
        const nlohmann::json& drawn = std::string(part) == "face" ? node["children"][0] : node;
        parts.emplace_back(label / (*FindComponent(drawn, "Image"))["picture"].get<std::string>(), rect[0], rect[1]);
    }
    const nlohmann::json figure = Prefab("assets/harbor-light/figures/keeper.prefab.json");
    std::vector<std::tuple<fs::path, int, int>> whole;
    for (const nlohmann::json& child : figure["children"]) {
        // The figure also carries the other faces as children; painting them too would cover the
        // neutral one.
        if (child["name"] != "body" && child["name"] != "face_neutral") continue;
        // Bottom-centre anchored: x from the figure's centre, y from its bottom.
        const auto size = child["rect"]["size"].get<std::vector<double>>();
        const auto position = child["rect"]["position"].get<std::vector<double>>();
        // The body fills the canvas, so it goes to the corner. For a face of 200 x 176 at position
        // (0, 900), x is 300 + 0 - 100 = 200, and y, counted from the top, is 1200 - 900 - 176 =
        // 124.
        const int x = child["name"] == "body" ? 0 : static_cast<int>(300 + position[0] - size[0] / 2);
        const int y = child["name"] == "body" ? 0 : static_cast<int>(1200 - position[1] - size[1]);
        whole.emplace_back(label / (*FindComponent(child, "Image"))["picture"].get<std::string>(), x, y);
    }
    // Guards against a renamed child, which the loop would skip silently and leave a layer out.
    ASSERT_EQ(whole.size(), 2u);
    const PngPicture a = Compose(parts), b = Compose(whole);
    const unsigned char* pa = cairo_image_surface_get_data(a.get());
    const unsigned char* pb = cairo_image_surface_get_data(b.get());
    const int stride = cairo_image_surface_get_stride(a.get());
    int worst = 0;
    // Both surfaces have the same format and size, so one stride serves both. At 4 bytes a pixel a
    // row has 2400 bytes, and all four channels are compared, alpha included.
    for (int i = 0; i < stride * 1200; ++i) worst = std::max(worst, std::abs(pa[i] - pb[i]));
    EXPECT_LE(worst, 3);  // rounding of the stacked blends only
}

// Result of decoding one file. `ok` turns true only when the stream was read to its end; after an
// error the other fields may be partly filled.
struct Decoded {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;
};

// Reads the stream block by block and keeps the first channel only, which is the whole sound for
// the mono files expected here.
Decoded DecodeOgg(const fs::path& file) {
    Decoded out;
    OggVorbis_File vf;
    // A failed open leaves nothing to release, so this return needs no ov_clear, unlike the ones
    // below.
    if (ov_fopen(file.c_str(), &vf) != 0) return out;
    const vorbis_info* info = ov_info(&vf, -1);
    out.channels = info->channels;
    out.rate = info->rate;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Returns the number of samples per channel, at most 4096 here, 0 at the end and a
        // negative value on an error. The buffer belongs to the library and is valid only until
        // the next call, so it is copied at once.
        const long got = ov_read_float(&vf, &pcm, 4096, &section);
        // A gap in the data counts as a failure too, although decoding could go on after it: a
        // damaged file must not pass as merely shorter.
        if (got < 0) {
            ov_clear(&vf);
            return out;
        }
        if (got == 0) break;
        out.samples.insert(out.samples.end(), pcm[0], pcm[0] + got);
    }
    ov_clear(&vf);
    out.ok = true;
    return out;
}

TEST_F(SampleAssetsTest, SoundsAreQuietMonoLoopsThatDecode) {
    ASSERT_EQ(status_, 0);
    for (const char* file : {"assets/common/sounds/wind.ogg", "assets/harbor-light/sounds/waves.ogg",
                             "assets/harbor-light/sounds/waves_night.ogg",
                             "assets/harbor-light/sounds/bell.ogg", "assets/harbor-light/sounds/theme.ogg",
                             "assets/night-train/sounds/rails.ogg", "sounds/menu.ogg"}) {
        SCOPED_TRACE(file);
        const Decoded sound = DecodeOgg(Out() / file);
        ASSERT_TRUE(sound.ok);
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(sound.rate, 22050);
        // 22050 x 6 = 132300 samples, so more than six seconds. Being fatal, it also ensures that
        // `steps`, front() and back() below have elements.
        ASSERT_GT(sound.samples.size(), 22050u * 6);  // long enough not to tire as a loop
        float peak = 0;
        std::vector<float> steps;
        for (size_t i = 0; i < sound.samples.size(); ++i) {
            peak = std::max(peak, std::abs(sound.samples[i]));
            // Starts at the second sample, as the first has no predecessor; n samples give n - 1
            // steps.
            if (i > 0) steps.push_back(std::abs(sound.samples[i] - sound.samples[i - 1]));
        }
        EXPECT_GT(peak, 0.05f);  // audible
        EXPECT_LT(peak, 0.5f);   // and quiet
        // The seam from the last sample back to the first is no bigger a step than the sound
        // itself takes 99 times in 100.
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        // nth_element has put this entry where a full sort would: of 200000 steps it is the one at
        // index 198000. A seam no larger than that does not stand out as a click when the sound
        // loops.
        const float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(sound.samples.back() - sound.samples.front()), typical);
    }
}

}  // namespace
}  // namespace folio::tools::testing
