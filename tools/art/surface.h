#pragma once
// A picture being drawn: a cairo image surface (premultiplied ARGB) with its drawing context.
// Pictures are written as PNG through png_writer.h: RGB when every pixel is opaque, else RGBA.

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace folio::tools::art {

class Surface {
public:
    Surface(int width, int height);
    ~Surface();
    Surface(Surface&& other) noexcept;
    Surface& operator=(Surface&& other) noexcept;
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // Straight-alpha RGBA of one pixel (for tests and checks).
    uint32_t PixelRgba(int x, int y) const;
    bool IsOpaque() const;
    // A copy of a rectangle of this picture.
    Surface Crop(int x, int y, int width, int height) const;
    // The picture scaled to `width` x `height` (good filter).
    Surface Scaled(int width, int height) const;

    std::string EncodePng() const;
    // Writes the PNG; throws std::runtime_error naming the file when it cannot.
    void Save(const std::filesystem::path& file) const;

private:
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

// Writes `bytes` to `file`, creating its folder; throws naming the file on failure.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace folio::tools::art
