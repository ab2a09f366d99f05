/*
 * Draws simple pictures into a block of RGB bytes and turns them into a PNG file in memory. The
 * shapes and letters end in Set, either directly or through Blend, and Set drops whatever falls
 * outside the canvas, so callers may draw past the edges. Later drawing covers earlier drawing,
 * which makes the order of calls matter. EncodePng reads the finished pixels without changing
 * them, compresses them with zlib and wraps the result in PNG chunks.
 */
#include "gameserver/pictures/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace folio::GameServer::Pictures {

namespace {

// Rows of five columns, top first; '#' is ink.
struct Glyph {
    // Matched exactly, so a lower-case letter does not find its upper-case shape.
    char letter;
    // The views point at string literals, which live as long as the program.
    std::array<std::string_view, 7> rows;
};

// Every row must be exactly five characters long, because Text reads columns 0 to 4 without
// checking the length. Of the digits only 0 to 3 are here; a new title may need more entries.
constexpr Glyph FONT[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {'\'', {"  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "}},
    {' ', {"     ", "     ", "     ", "     ", "     ", "     ", "     "}},
};

// Returns null for a character the font lacks; Text then leaves a gap as wide as a letter.
const Glyph* FindGlyph(char letter) {
    for (const Glyph& glyph : FONT) {
        if (glyph.letter == letter) {
            return &glyph;
        }
    }
    return nullptr;
}

// Writes the highest byte first, as PNG requires on every machine: 240 becomes 00 00 00 F0.
void AppendUint32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Writes one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// checksum covers type and data, which is why the two are joined in body first. An empty chunk
// such as IEND is still twelve bytes long.
void AppendChunk(std::string& out, std::string_view type, const std::string& data) {
    AppendUint32(out, static_cast<uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    AppendUint32(out, static_cast<uint32_t>(
                          crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                static_cast<uInt>(body.size()))));
}

}  // namespace

// Goes from a at t = 0 to b at t = 1; t outside that range is clamped, so a channel cannot leave 0
// to 255. The subtraction is done in int and may be negative: from 40 to 10 at t = 0.5 gives 40 -
// 15 = 25.
Color Mix(Color a, Color b, double t) {
    auto channel = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(x + (y - x) * std::clamp(t, 0.0, 1.0)));
    };
    return {channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b)};
}

// A new canvas is black. Pixels are stored row by row from the top, three bytes each.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width * height * 3), 0) {}

void Canvas::Set(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    // On a canvas 240 wide, the pixel x = 2, y = 1 starts at (240 + 2) * 3 = 726.
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
    pixels_[at] = color.r;
    pixels_[at + 1] = color.g;
    pixels_[at + 2] = color.b;
}

// The check in Set would come too late here, as the old pixel is read first.
void Canvas::Blend(int x, int y, Color color, double alpha) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    const size_t at = (static_cast<size_t>(y) * width_ + x) * 3;
    const Color under{pixels_[at], pixels_[at + 1], pixels_[at + 2]};
    Set(x, y, Mix(under, color, alpha));
}

// Dividing by height - 1 gives the last row exactly the bottom color: with 320 rows, row 319 has t
// = 1. A canvas one row high takes the top color, which avoids dividing by zero.
void Canvas::VerticalGradient(Color top, Color bottom) {
    for (int y = 0; y < height_; ++y) {
        const Color row = Mix(top, bottom, height_ > 1 ? double(y) / (height_ - 1) : 0.0);
        for (int x = 0; x < width_; ++x) {
            Set(x, y, row);
        }
    }
}

// Covers columns x to x + w - 1 and rows y to y + h - 1. A width or height of zero or less draws
// nothing.
void Canvas::FillRect(int x, int y, int w, int h, Color color) {
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            Set(column, row, color);
        }
    }
}

// Visits the square around the circle, one pixel wider on each side for the soft edge, and
// measures from each pixel's middle, hence the 0.5 added to x and y.
void Canvas::FillCircle(double cx, double cy, double radius, Color color, double alpha) {
    for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y) {
        for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1);
             ++x) {
            // One pixel of soft edge keeps the shapes from looking jagged.
            const double distance = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // The share of the pixel taken as covered. With radius 10 it is 1 up to distance 9.5,
            // 0.5 at 10 and 0 from 10.5 on.
            const double cover = std::clamp(radius - distance + 0.5, 0.0, 1.0);
            if (cover > 0) {
                Blend(x, y, color, cover * alpha);
            }
        }
    }
}

// The given y is the top of the letters, which are 7 * scale pixels high. Text too long for the
// canvas is cut at both sides, not shrunk or wrapped.
void Canvas::Text(const std::string& text, int cx, int y, int scale, Color color) {
    // Five columns of the letter and one empty column after it.
    const int advance = 6 * scale;
    // The gap after the last letter is left out of the width, or the text would sit too far left.
    // "NEWS" at scale 3 is 4 * 18 - 3 = 69 wide and starts 34 left of cx.
    int x = cx - (static_cast<int>(text.size()) * advance - scale) / 2;
    for (const char letter : text) {
        if (const Glyph* glyph = FindGlyph(letter)) {
            for (int row = 0; row < 7; ++row) {
                for (int column = 0; column < 5; ++column) {
                    if (glyph->rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#') {
                        FillRect(x + column * scale, y + row * scale, scale, scale, color);
                    }
                }
            }
        }
        // Moves on for unknown characters too, which keeps the text as wide as the centring
        // assumed.
        x += advance;
    }
}

// PNG wants a filter byte before each row, so the rows are copied into raw with one zero byte
// each: 240 by 320 pixels make 320 * 721 = 230720 bytes before compression.
std::string Canvas::EncodePng() const {
    std::string raw;
    raw.reserve(pixels_.size() + static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        raw.push_back('\0');  // filter: none
        raw.append(reinterpret_cast<const char*>(&pixels_[static_cast<size_t>(y) * width_ * 3]),
                   static_cast<size_t>(width_) * 3);
    }
    // compressBound gives the largest size the result can have, so the buffer cannot turn out too
    // small. compress2 then replaces packedSize with the size really used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    // Without this cut the unused zero bytes of the buffer would end up in the IDAT chunk.
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    AppendUint32(header, static_cast<uint32_t>(width_));
    AppendUint32(header, static_cast<uint32_t>(height_));
    // The length is given because the text holds zero bytes, and a plain literal would end at the
    // first of them. With width and height the header comes to the 13 bytes PNG prescribes.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
    // IHDR has to come first and IEND last; the whole compressed picture fits in one IDAT chunk.
    AppendChunk(png, "IHDR", header);
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", "");
    return png;
}

}  // namespace folio::GameServer::Pictures
