#pragma once
// Mono Ogg Vorbis encoding (libvorbisenc). The stream serial number is fixed and no date is
// written, so the same samples give the same file on every run.

#include <span>
#include <string>

namespace folio::tools::art {

// `samples` in -1..1 at `rate` Hz; `quality` is libvorbis's VBR quality (-0.1 to 1).
std::string EncodeOggVorbis(std::span<const float> samples, int rate, float quality);

}  // namespace folio::tools::art
