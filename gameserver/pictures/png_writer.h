#pragma once
// An RGB picture in memory and its PNG encoding (zlib does the compression).

#include <cstdint>
#include <string>
#include <vector>

namespace folio::GameServer::Pictures {

struct Color {
    uint8_t r = 0, g = 0, b = 0;
};

Color Mix(Color a, Color b, double t);

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    void Set(int x, int y, Color color);
    // Blends `color` over the pixel by `alpha` (0 to 1).
    void Blend(int x, int y, Color color, double alpha);

    void VerticalGradient(Color top, Color bottom);
    void FillRect(int x, int y, int w, int h, Color color);
    void FillCircle(double cx, double cy, double radius, Color color, double alpha = 1.0);
    // Upper-case letters, digits, space and a few marks in a 5x7 pixel font, `scale` times
    // larger; centred on `cx`.
    void Text(const std::string& text, int cx, int y, int scale, Color color);

    // The PNG file's bytes (8-bit RGB, no interlace).
    std::string EncodePng() const;

private:
    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
};

}  // namespace folio::GameServer::Pictures
