// folio-sample-pictures: draws the sample content's covers, headers, loading and footer
// pictures (gradients, shapes and titles) and writes them as PNG files into a folder.
//   folio-sample-pictures [FOLDER]   (default: content/sample/pictures)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "gameserver/pictures/png_writer.h"

namespace {

using folio::GameServer::Pictures::Canvas;
using folio::GameServer::Pictures::Color;

// Colors shared by the drawings below, so that the pictures of one novel match.
constexpr Color NIGHT{12, 24, 58};
constexpr Color DUSK{40, 110, 140};
constexpr Color SEA{10, 40, 70};
constexpr Color WHITE{245, 240, 225};
constexpr Color LAMP{255, 214, 110};
constexpr Color PLUM{38, 16, 60};
constexpr Color ROSE{170, 80, 120};
constexpr Color IRON{30, 30, 40};

// All positions follow from the canvas size, so the same scene serves the cover, the wide header
// and the tall loading picture. It is painted from back to front: sky, sea, tower, bands, light,
// title.
void DrawHarbor(Canvas& canvas, const std::string& title) {
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.VerticalGradient(NIGHT, DUSK);
    // The height is what remains below the horizon, not h / 4, which could leave a row uncovered:
    // with h = 201 the sea starts at row 150 and needs 51 rows, while h / 4 is 50.
    canvas.FillRect(0, h * 3 / 4, w, h - h * 3 / 4, SEA);
    const int towerW = std::max(8, w / 12);
    const int towerX = w * 2 / 3;
    const int towerTop = h / 3;
    canvas.FillRect(towerX, towerTop, towerW, h * 3 / 4 - towerTop, WHITE);
    // Bands are half a tower width high and start two tower widths apart. On a 240 by 320 cover
    // the tower is 20 wide with its top at 106, so they start at 126, 166 and 206; the next, 246,
    // lies below the horizon at 240.
    for (int band = towerTop + towerW; band < h * 3 / 4; band += towerW * 2) {
        canvas.FillRect(towerX, band, towerW, towerW / 2, Color{190, 40, 40});
    }
    // The faint glow goes first and the solid lamp over it. In the other order the glow would tint
    // the lamp.
    canvas.FillCircle(towerX + towerW / 2.0, towerTop - towerW * 0.4, towerW * 2.2, LAMP, 0.35);
    canvas.FillCircle(towerX + towerW / 2.0, towerTop - towerW * 0.4, towerW * 0.7, LAMP);
    // Widths 240, 270 and 480 give scales 2, 3 and 5. "THE HARBOR LIGHT" is 16 * 30 - 5 = 475 wide
    // at scale 5, so it just fits a 480 header; one more letter would be cut.
    const int scale = std::max(2, w / 90);
    canvas.Text(title, w / 2, h / 12, scale, WHITE);
}

// Paints the sky, a moon-like disc, the ground and then the cars, again scaled from the canvas
// size.
void DrawTrain(Canvas& canvas, const std::string& title) {
    const int w = canvas.width();
    const int h = canvas.height();
    canvas.VerticalGradient(PLUM, ROSE);
    canvas.FillCircle(w * 0.25, h * 0.3, std::min(w, h) * 0.12, WHITE);
    canvas.FillRect(0, h * 4 / 5, w, h - h * 4 / 5, Color{20, 12, 30});
    const int carH = std::max(12, h / 10);
    // Puts the bottom of the cars on the ground line: at height 320 the ground starts at 256, and
    // cars 32 high start at 224.
    const int carY = h * 4 / 5 - carH;
    // Cars repeat every third of the width with a gap of w / 30. At width 240 they start at 24,
    // 104 and 184 and are 72 wide, so the last runs off the right edge, where the canvas cuts it.
    for (int x = w / 10; x < w; x += w / 3) {
        canvas.FillRect(x, carY, w / 3 - w / 30, carH, IRON);
        canvas.FillRect(x + w / 30, carY + carH / 4, w / 15, carH / 3, LAMP);
        // The wheels are centred on the ground line and drawn after the car and the ground, so
        // they show in front of both.
        canvas.FillCircle(x + w / 15.0, carY + carH, carH / 5.0, Color{80, 80, 90});
        canvas.FillCircle(x + w / 4.0, carY + carH, carH / 5.0, Color{80, 80, 90});
    }
    const int scale = std::max(2, w / 90);
    canvas.Text(title, w / 2, h / 12, scale, WHITE);
}

// The letter size is fixed at 3, unlike in the scenes. Letters are then 21 high, so starting 10
// above the middle centres them. "AUTHOR" is 105 wide and fits 128 pixels; eight letters would
// take 141.
void DrawBadge(Canvas& canvas, const std::string& label, Color from, Color to) {
    canvas.VerticalGradient(from, to);
    canvas.FillCircle(canvas.width() / 2.0, canvas.height() / 2.0, canvas.width() * 0.3, WHITE,
                      0.25);
    canvas.Text(label, canvas.width() / 2, canvas.height() / 2 - 10, 3, WHITE);
}

// One output file: its name inside the folder, its size, and the function that paints it.
struct Picture {
    const char* file;
    int width;
    int height;
    std::function<void(Canvas&)> draw;
};

}  // namespace

// Draws the pictures in table order and stops at the first that cannot be written, with status 1;
// those written before it stay.
int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "content/sample/pictures";
    const Picture pictures[] = {
        {"harbor-light-cover.png", 240, 320, [](Canvas& c) { DrawHarbor(c, "HARBOR LIGHT"); }},
        {"harbor-light-header.png", 480, 200, [](Canvas& c) { DrawHarbor(c, "THE HARBOR LIGHT"); }},
        {"harbor-light-loading.png", 270, 480, [](Canvas& c) { DrawHarbor(c, "LOADING"); }},
        {"night-train-cover.png", 240, 320, [](Canvas& c) { DrawTrain(c, "NIGHT TRAIN"); }},
        {"night-train-header.png", 480, 200, [](Canvas& c) { DrawTrain(c, "NIGHT TRAIN"); }},
        {"night-train-loading.png", 270, 480, [](Canvas& c) { DrawTrain(c, "LOADING"); }},
        {"loading.png", 270, 480, [](Canvas& c) { DrawHarbor(c, "FOLIO"); }},
        {"footer-author.png", 128, 128, [](Canvas& c) { DrawBadge(c, "AUTHOR", NIGHT, DUSK); }},
        {"footer-news.png", 128, 128, [](Canvas& c) { DrawBadge(c, "NEWS", PLUM, ROSE); }},
    };
    // Also creates missing parent folders, and an existing folder is no error.
    std::filesystem::create_directories(folder);
    for (const Picture& picture : pictures) {
        Canvas canvas(picture.width, picture.height);
        picture.draw(canvas);
        const std::string bytes = canvas.EncodePng();
        // Binary mode matters where text mode changes line breaks, since PNG data contains such
        // bytes. An older file of the same name is replaced.
        std::ofstream out(folder / picture.file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file that did not open leaves the stream failed as well, so this one test covers it
        // too.
        if (!out) {
            std::fprintf(stderr, "folio-sample-pictures: cannot write %s\n", picture.file);
            return 1;
        }
    }
    return 0;
}
