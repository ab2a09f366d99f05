/*
 * Owns a cairo image surface and its drawing context, and reads the pixels back for checks, copies
 * and PNG output. Pixels are 32-bit values with premultiplied alpha, so code that reads them
 * directly flushes cairo first, and PixelRgba and EncodePng divide the alpha out of the colours.
 * Save encodes the picture and hands the bytes to WriteFile.
 */
#include "tools/art/surface.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tools/art/png_writer.h"

namespace folio::tools::art {

// The context is made from `surface_`, so that member must stay declared before `cr_`: members are
// initialised in order of declaration.
Surface::Surface(int width, int height)
    : width_(width),
      height_(height),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr_(cairo_create(surface_)) {
    // cairo reports failure through the status of the object it returns, not through a null
    // pointer.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        throw std::runtime_error("cannot make a " + std::to_string(width) + "x" +
                                 std::to_string(height) + " picture");
    }
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
}

// A moved-from picture holds null in both pointers and frees nothing.
Surface::~Surface() {
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

// `other` keeps its size but loses its surface and context, so it should only be destroyed or
// assigned to.
Surface::Surface(Surface&& other) noexcept
    : width_(other.width_),
      height_(other.height_),
      surface_(std::exchange(other.surface_, nullptr)),
      cr_(std::exchange(other.cr_, nullptr)) {}

Surface& Surface::operator=(Surface&& other) noexcept {
    // Without this check, moving a picture onto itself would destroy the very surface it is about
    // to take.
    if (this != &other) {
        if (cr_ != nullptr) cairo_destroy(cr_);
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        width_ = other.width_;
        height_ = other.height_;
        surface_ = std::exchange(other.surface_, nullptr);
        cr_ = std::exchange(other.cr_, nullptr);
    }
    return *this;
}

namespace {

// Rounds to nearest: channel 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. The result fits a
// byte because a premultiplied channel does not exceed its alpha.
uint8_t Unpremultiply(uint32_t channel, uint32_t alpha) {
    if (alpha == 0) return 0;
    return static_cast<uint8_t>((channel * 255 + alpha / 2) / alpha);
}

}  // namespace

// The position must lie inside the picture. Red ends up in the top byte and alpha in the lowest,
// so opaque red reads as 0xFF0000FF.
uint32_t Surface::PixelRgba(int x, int y) const {
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const uint32_t argb = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
    const uint32_t a = argb >> 24;
    return static_cast<uint32_t>(Unpremultiply((argb >> 16) & 0xff, a)) << 24 |
           static_cast<uint32_t>(Unpremultiply((argb >> 8) & 0xff, a)) << 16 |
           static_cast<uint32_t>(Unpremultiply(argb & 0xff, a)) << 8 | a;
}

bool Surface::IsOpaque() const {
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
        // The stride counts bytes, so the row is found on the byte pointer before the cast.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            if ((row[x] >> 24) != 0xff) return false;
        }
    }
    return true;
}

Surface Surface::Crop(int x, int y, int width, int height) const {
    Surface out(width, height);
    cairo_set_source_surface(out.cr(), surface_, -x, -y);
    // SOURCE copies pixels with their alpha instead of blending, and parts of the rectangle beyond
    // this picture come out transparent. OVER is put back for later drawing on the copy.
    cairo_set_operator(out.cr(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(out.cr());
    cairo_set_operator(out.cr(), CAIRO_OPERATOR_OVER);
    return out;
}

Surface Surface::Scaled(int width, int height) const {
    Surface out(width, height);
    cairo_save(out.cr());
    cairo_scale(out.cr(), static_cast<double>(width) / width_, static_cast<double>(height) / height_);
    cairo_set_source_surface(out.cr(), surface_, 0, 0);
    // The filter belongs to the source pattern, so it has to be set after the source.
    cairo_pattern_set_filter(cairo_get_source(out.cr()), CAIRO_FILTER_GOOD);
    cairo_paint(out.cr());
    cairo_restore(out.cr());
    return out;
}

std::string Surface::EncodePng() const {
    cairo_surface_flush(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const bool opaque = IsOpaque();
    const int bpp = opaque ? 3 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(width_) * height_ * bpp);
    size_t at = 0;
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < width_; ++x) {
            const uint32_t argb = row[x];
            const uint32_t a = argb >> 24;
            pixels[at++] = Unpremultiply((argb >> 16) & 0xff, a);
            pixels[at++] = Unpremultiply((argb >> 8) & 0xff, a);
            pixels[at++] = Unpremultiply(argb & 0xff, a);
            if (!opaque) pixels[at++] = static_cast<uint8_t>(a);
        }
    }
    // The qualifier is needed: inside the class, the plain name would find the member function.
    return art::EncodePng(width_, height_, opaque ? PngChannels::Rgb : PngChannels::Rgba, pixels,
                          static_cast<size_t>(width_) * bpp);
}

void Surface::Save(const std::filesystem::path& file) const { WriteFile(file, EncodePng()); }

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::error_code error;
    // An error here is not checked, because opening the file then fails and the test at the end
    // reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the test must come after it to catch a late
    // write error.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace folio::tools::art
