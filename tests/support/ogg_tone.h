/*
 * Synthesizes a mono sine wave and encodes it in one pass. Samples go in blocks through the Vorbis
 * analysis state, come out as packets, and are gathered into Ogg pages whose bytes are appended to
 * the result. The two lambdas share the encoder state, the page and the output, so the order is
 * fixed: headers, samples, end mark, final flush.
 */
#pragma once
// A tone as an Ogg Vorbis file, encoded in memory with libvorbisenc, for tests that decode and
// play real clips. Link PkgConfig::VORBISENC (vorbisenc vorbis ogg).

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace folio::testing {

// Seconds of a tone as an Ogg Vorbis file, encoded with libvorbisenc.
inline std::vector<uint8_t> Ogg(float seconds, int rate = 22050, float pitch = 0.06f) {
    // `pitch` is the phase step in radians per sample: 0.06 at 22050 Hz is about 211 Hz.
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    std::vector<uint8_t> out;
    ogg_page page;
    auto put = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing forces the headers out now, because Vorbis audio must begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0) {
        put();
    }
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    put();
                }
            }
        }
    };
    const int total = static_cast<int>(seconds * static_cast<float>(rate));
    // One second at 22050 Hz makes 21 blocks of 1024 samples and a last one of 546.
    for (int done = 0; done < total;) {
        const int n = std::min(1024, total - done);
        float** buffer = vorbis_analysis_buffer(&dsp, n);
        for (int i = 0; i < n; ++i) {
            buffer[0][i] = 0.2f * std::sin(static_cast<float>(done + i) * pitch);
        }
        vorbis_analysis_wrote(&dsp, n);
        done += n;
        drain();
    }
    // Zero samples mean end of stream; the encoder then releases what it still holds.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) {
        put();
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace folio::testing
