#pragma once
// Label markup split into what the text layout measures and draws. Known tags: <b>, <i>,
// <color=#RGB|#RRGGBB|#RRGGBBAA|name>, their closing tags, and <sprite=N> (an inline icon of
// the symbol set). Unknown tags are ordinary text, so a stray "<" shows as typed. Character
// indices count code points of the text as given, tags included.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace folio::Platform {

struct RichStyle {
    bool bold = false;
    bool italic = false;
    std::optional<Engine::Color> color;  // none: the label's colour
    friend bool operator==(const RichStyle&, const RichStyle&) = default;
};

enum class PieceKind : uint8_t { Text, Space, Break, Sprite, Markup };

struct Piece {
    PieceKind kind = PieceKind::Text;
    // Bytes of the source text (the visible characters for Text and Space).
    uint32_t byteOffset = 0;
    uint32_t byteLength = 0;
    uint32_t firstCharacter = 0;
    uint32_t characterCount = 0;
    uint16_t style = 0;  // index into ParsedText::styles
    int32_t sprite = -1;
};

struct ParsedText {
    std::vector<Piece> pieces;
    std::vector<RichStyle> styles;
    size_t characterCount = 0;
};

ParsedText ParseRichText(std::string_view text, bool richText);
std::optional<Engine::Color> ParseColor(std::string_view value);

}  // namespace folio::Platform
