/*
 * Turns rows of 8-bit pixels into a PNG held in a string. EncodePng checks the sizes and passes
 * each row to FilterRow, which tries the five PNG filters and stores the winner's number followed
 * by its residuals. The filtered rows are then compressed as one zlib stream into a single IDAT
 * chunk, and PutChunk frames each chunk with its length and checksum.
 */
#include "tools/art/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace folio::tools::art {

namespace {

// PNG stores integers with the most significant byte first, whatever the machine's own order: 720
// becomes 00 00 02 D0.
void PutU32(std::string& out, uint32_t value) {
    out.push_back(static_cast<char>(value >> 24));
    out.push_back(static_cast<char>(value >> 16));
    out.push_back(static_cast<char>(value >> 8));
    out.push_back(static_cast<char>(value));
}

// The length counts only the data, while the checksum covers type and data, so `start` is taken
// after the length is written. The type is a four-letter literal whose closing zero is left out.
void PutChunk(std::string& out, const char (&type)[5], const std::string& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.append(type, 4);
    out += data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                      static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, and decoders rely on that order. For a = 10, b = 20, c = 12 the target is 18, the
// distances are 8, 2 and 6, and b is returned.
uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// One PNG filter over a row, returning the sum of absolute residuals.
template <int FILTER>
uint64_t ApplyFilter(const uint8_t* row, const uint8_t* previous, size_t length, size_t bpp,
                     uint8_t* to) {
    uint64_t score = 0;
    for (size_t i = 0; i < length; ++i) {
        // Looking back `bpp` bytes finds the same channel of the pixel to the left; the first
        // pixel has none and uses 0, as decoders do.
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = previous[i];
        int predicted = 0;
        if constexpr (FILTER == 1) predicted = a;
        if constexpr (FILTER == 2) predicted = b;
        if constexpr (FILTER == 3) predicted = (a + b) / 2;
        if constexpr (FILTER == 4) predicted = Paeth(a, b, i >= bpp ? previous[i - bpp] : 0);
        // The difference wraps modulo 256 and a decoder adds it back the same way: 5 - 10 is
        // stored as 251 and scored as 5.
        const uint8_t value = static_cast<uint8_t>(row[i] - predicted);
        to[i] = value;
        score += value < 128 ? value : 256 - value;
    }
    return score;
}

// Filters one row five ways and keeps the one with the smallest sum of absolute values (the
// usual heuristic: small residuals compress best). `previous` is the row above (zeros for the
// first row).
void FilterRow(const uint8_t* row, const uint8_t* previous, size_t length, size_t bpp,
               std::array<std::vector<uint8_t>, 5>& scratch, std::vector<uint8_t>& out) {
    for (auto& candidate : scratch) candidate.resize(length);
    const std::array<uint64_t, 5> scores = {
        ApplyFilter<0>(row, previous, length, bpp, scratch[0].data()),
        ApplyFilter<1>(row, previous, length, bpp, scratch[1].data()),
        ApplyFilter<2>(row, previous, length, bpp, scratch[2].data()),
        ApplyFilter<3>(row, previous, length, bpp, scratch[3].data()),
        ApplyFilter<4>(row, previous, length, bpp, scratch[4].data()),
    };
    // The first minimum wins, so a tie goes to the lower filter number.
    const int best = static_cast<int>(std::min_element(scores.begin(), scores.end()) - scores.begin());
    out.push_back(static_cast<uint8_t>(best));
    out.insert(out.end(), scratch[best].begin(), scratch[best].end());
}

}  // namespace

std::string EncodePng(int width, int height, PngChannels channels, std::span<const uint8_t> pixels,
                      size_t stride) {
    const int bpp = static_cast<int>(channels);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bpp);
    // The last row needs only its pixels, not a full stride: 2 x 3 Rgb with stride 8 needs 8 * 2 +
    // 6 = 22 bytes.
    if (width <= 0 || height <= 0 || stride < rowBytes ||
        pixels.size() < stride * static_cast<size_t>(height - 1) + rowBytes) {
        throw std::invalid_argument("picture size does not match its pixels");
    }
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * static_cast<size_t>(height));
    std::array<std::vector<uint8_t>, 5> scratch;
    const std::vector<uint8_t> zeros(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + stride * static_cast<size_t>(y);
        // Taken from the unfiltered source, because a decoder predicts from pixels it has already
        // restored.
        const uint8_t* previous = y > 0 ? row - stride : zeros.data();
        FilterRow(row, previous, rowBytes, static_cast<size_t>(bpp), scratch, raw);
    }
    // This is the worst-case size; compress2 replaces it with the real one, to which the buffer is
    // then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, raw.data(),
                  static_cast<uLong>(raw.size()), 7) != Z_OK) {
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
