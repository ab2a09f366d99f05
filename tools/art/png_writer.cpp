#include "tools/art/png_writer.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace folio::tools::art {

namespace {

void PutU32(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

void PutChunk(std::string& out, const char (&type)[5], const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                      static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// Filters one row five ways and keeps the one with the smallest sum of absolute values (the
// usual heuristic: small residuals compress best).
void FilterRow(const uint8_t* row, const uint8_t* previous, size_t length, int bpp,
               std::array<std::vector<uint8_t>, 5>& scratch, std::vector<uint8_t>& out) {
    for (int filter = 0; filter < 5; ++filter) {
        std::vector<uint8_t>& candidate = scratch[filter];
        candidate.resize(length);
        for (size_t i = 0; i < length; ++i) {
            const int a = i >= static_cast<size_t>(bpp) ? row[i - bpp] : 0;
            const int b = previous != nullptr ? previous[i] : 0;
            const int c = previous != nullptr && i >= static_cast<size_t>(bpp) ? previous[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: predicted = Paeth(a, b, c); break;
                default: break;
            }
            candidate[i] = static_cast<uint8_t>(row[i] - predicted);
        }
    }
    int best = 0;
    uint64_t bestScore = UINT64_MAX;
    for (int filter = 0; filter < 5; ++filter) {
        uint64_t score = 0;
        for (uint8_t value : scratch[filter]) score += value < 128 ? value : 256 - value;
        if (score < bestScore) {
            bestScore = score;
            best = filter;
        }
    }
    out.push_back(static_cast<uint8_t>(best));
    out.insert(out.end(), scratch[best].begin(), scratch[best].end());
}

}  // namespace

std::string EncodePng(int width, int height, PngChannels channels, std::span<const uint8_t> pixels,
                      size_t stride) {
    const int bpp = static_cast<int>(channels);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
    if (width <= 0 || height <= 0 || stride < rowBytes ||
        pixels.size() < stride * static_cast<size_t>(height - 1) + rowBytes) {
        throw std::invalid_argument("picture size does not match its pixels");
    }
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    std::array<std::vector<uint8_t>, 5> scratch;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + stride * static_cast<size_t>(y);
        const uint8_t* previous = y > 0 ? row - stride : nullptr;
        FilterRow(row, previous, rowBytes, bpp, scratch, raw);
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 9) != Z_OK) {
        throw std::runtime_error("zlib could not compress the picture");
    }
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header.push_back(8);                                               // bits per channel
    header.push_back(channels == PngChannels::Rgba ? 6 : 2);            // colour type
    header.append(3, '\0');                                            // deflate, filters, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace folio::tools::art
