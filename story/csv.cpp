#include "story/csv.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folio::Reader {
namespace {

// Bytes appended as they are: outside quotes everything but quotes, commas, line feeds and
// control characters; inside quotes commas and line feeds too. 0xC2 leads the C1 control
// characters U+0080..U+009F, which need a second look.
template <bool Quoted>
struct PlainBytes {
    bool table[256];
    constexpr PlainBytes() : table() {
        for (int c = 0; c < 256; ++c) {
            const bool text = c >= 0x20 || (Quoted && c == '\n');
            table[c] = text && c != '"' && (Quoted || c != ',') && c != 0x7F && c != 0xC2;
        }
    }
};
template <bool Quoted>
constexpr PlainBytes<Quoted> PLAIN;

template <bool Quoted>
inline bool IsPlain(unsigned char c) {
    return PLAIN<Quoted>.table[c];
}

// The index of the first byte at or after `i` that is not plain (or `n`). Runs of plain bytes
// (most of a table: the texts) are skipped sixteen at a time where the CPU allows it.
template <bool Quoted>
inline size_t SkipPlain(const unsigned char* s, size_t i, size_t n) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i c1Lead = _mm_set1_epi8(static_cast<char>(0xC2));
    while (i + 16 <= n) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // bytes < 0x20 (unsigned): max(bytes, 0x20) differs from bytes.
        __m128i text = _mm_cmpeq_epi8(_mm_max_epu8(bytes, space), bytes);
        __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, quote),
                                       _mm_or_si128(_mm_cmpeq_epi8(bytes, del), _mm_cmpeq_epi8(bytes, c1Lead)));
        if constexpr (Quoted) {
            text = _mm_or_si128(text, _mm_cmpeq_epi8(bytes, lineFeed));
        } else {
            special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, comma));
        }
        const __m128i control = _mm_xor_si128(text, _mm_set1_epi8(static_cast<char>(0xFF)));
        int mask = _mm_movemask_epi8(_mm_or_si128(control, special));
        if (mask != 0) {
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        i += 16;
    }
#endif
    while (i < n && IsPlain<Quoted>(s[i])) {
        ++i;
    }
    return i;
}

// Bit i of the result: the parity of the set bits of `bits` at positions 0..i.
inline uint64_t PrefixParity(uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

// Bit i set where s[i] == c, for the 64 bytes from s.
inline uint64_t ByteMask(const unsigned char* s, unsigned char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(c));
    uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * part));
        mask |= static_cast<uint64_t>(static_cast<uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))))
                << (16 * part);
    }
    return mask;
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        mask |= static_cast<uint64_t>(s[i] == c) << i;
    }
    return mask;
#endif
}

}  // namespace

CSV::RowEndCount CSV::CountRowEnds(std::string_view span) {
    const auto* s = reinterpret_cast<const unsigned char*>(span.data());
    const size_t n = span.size();
    RowEndCount count;
    // All ones while the position before the current block lies inside quotes.
    uint64_t quoted = 0;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const uint64_t quotes = ByteMask(s + i, '"');
        const uint64_t lineFeeds = ByteMask(s + i, '\n');
        const uint64_t inside = PrefixParity(quotes) ^ quoted;
        count.lineFeeds += static_cast<size_t>(std::popcount(lineFeeds));
        count.rowEnds += static_cast<size_t>(std::popcount(lineFeeds & ~inside));
        quoted = (inside >> 63) != 0 ? ~uint64_t{0} : 0;
    }
    bool inside = quoted != 0;
    for (; i < n; ++i) {
        if (s[i] == '"') {
            inside = !inside;
        } else if (s[i] == '\n') {
            ++count.lineFeeds;
            count.rowEnds += inside ? 0 : 1;
        }
    }
    count.oddQuotes = inside;
    return count;
}

size_t CSV::NextRowStart(std::string_view text, size_t from, bool quoted) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '\n' && !quoted) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Both run for every cell: keep them in the reading loop.
[[gnu::always_inline]] inline void CSV::RowReader::Append(Cell& cell, size_t begin, size_t end) {
    if (cell.empty) {
        cell.empty = false;
        if (!cell.inScratch) {
            cell.sliceBegin = begin;
            cell.sliceEnd = end;
            return;
        }
    } else if (!cell.inScratch) {
        if (begin == cell.sliceEnd) {
            cell.sliceEnd = end;
            return;
        }
        // The cell stops being one slice of the text: continue it in the scratch buffer.
        cell.inScratch = true;
        cell.scratchBegin = scratch_.size();
        scratch_.append(text_.data() + cell.sliceBegin, cell.sliceEnd - cell.sliceBegin);
    }
    scratch_.append(text_.data() + begin, end - begin);
}

[[gnu::always_inline]] inline void CSV::RowReader::EndCell(Cell& cell) {
    if (cell.empty) {
        row_.emplace_back();
    } else if (cell.inScratch) {
        // The scratch buffer may still move as the row grows: place the view at the row's end.
        scratchCells_.push_back({row_.size(), cell.scratchBegin, scratch_.size() - cell.scratchBegin});
        row_.emplace_back();
    } else {
        row_.emplace_back(text_.data() + cell.sliceBegin, cell.sliceEnd - cell.sliceBegin);
    }
    cell = Cell{};
}

void CSV::RowReader::FinishRow() {
    for (const ScratchCell& cell : scratchCells_) {
        row_[cell.index] = std::string_view(scratch_.data() + cell.begin, cell.length);
    }
}

bool CSV::RowReader::Next() {
    if (ended_) {
        return false;
    }
    row_.clear();
    scratchCells_.clear();
    scratch_.clear();
    Cell cell;
    bool quote = false;
    bool preQuote = false;
    const auto* s = reinterpret_cast<const unsigned char*>(text_.data());
    const size_t n = text_.size();
    size_t i = position_;
    while (i < n) {
        unsigned char c = s[i];
        if (quote ? IsPlain<true>(c) : IsPlain<false>(c)) {
            size_t j = quote ? SkipPlain<true>(s, i + 1, n) : SkipPlain<false>(s, i + 1, n);
            Append(cell, i, j);
            i = j;
            continue;
        }
        switch (c) {
            case '\n':
                if (quote) {
                    Append(cell, i, i + 1);
                    break;
                }
                EndCell(cell);
                position_ = i + 1;
                FinishRow();
                return true;
            case '"':
                if (preQuote) {
                    Append(cell, i, i + 1);
                    quote = true;
                    preQuote = false;
                } else if (quote) {
                    quote = false;
                    preQuote = true;
                } else {
                    quote = true;
                }
                break;
            case ',':
                if (quote) {
                    Append(cell, i, i + 1);
                } else {
                    preQuote = false;
                    EndCell(cell);
                }
                break;
            case 0xC2:
                if (i + 1 < n && s[i + 1] >= 0x80 && s[i + 1] <= 0x9F) {
                    // A C1 control character: kept only when it is white space (NEL).
                    if (s[i + 1] == 0x85) {
                        Append(cell, i, i + 2);
                    }
                    i += 2;
                    continue;
                }
                Append(cell, i, i + 1);
                break;
            default:
                // ASCII control characters: white space stays, the rest is dropped.
                if (c == '\t' || c == '\r' || c == '\v' || c == '\f') {
                    Append(cell, i, i + 1);
                }
                break;
        }
        ++i;
    }
    EndCell(cell);
    position_ = n;
    ended_ = true;
    FinishRow();
    return true;
}

std::vector<std::vector<std::string>> CSV::GetRows(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    RowReader reader(text);
    while (reader.Next()) {
        auto& row = rows.emplace_back();
        for (std::string_view cell : reader.row()) {
            row.emplace_back(cell);
        }
    }
    return rows;
}

}  // namespace folio::Reader
