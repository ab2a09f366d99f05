#pragma once
// PNG encoding of 8-bit pictures (zlib does the compression). Every row gets the filter that
// makes it smallest, so flat illustrations and smooth gradients pack tightly; the output has no
// time or text chunks, so the same pixels always give the same bytes.

#include <cstdint>
#include <span>
#include <string>

namespace folio::tools::art {

enum class PngChannels { Rgb = 3, Rgba = 4 };

// `pixels` holds `height` rows of `stride` bytes, each row `width` pixels of straight
// (not premultiplied) R, G, B and, for Rgba, A.
std::string EncodePng(int width, int height, PngChannels channels, std::span<const uint8_t> pixels,
                      size_t stride);

}  // namespace folio::tools::art
