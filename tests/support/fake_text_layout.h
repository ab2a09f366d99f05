#pragma once
// A deterministic text layout for tests: every character is half the font size wide, an inline
// <sprite=N> icon a full font size, other markup nothing (with rich text on); lines are 1.25
// font sizes high; wrapping breaks greedily at spaces (a word wider than the line overflows it).

#include <string_view>

#include "core/text.h"
#include "engine/text_layout.h"

namespace folio::testing {

class FakeTextLayout final : public Engine::ITextLayout {
public:
    static constexpr float GLYPH_WIDTH = 0.5f;
    static constexpr float SPRITE_WIDTH = 1.0f;
    static constexpr float LINE_HEIGHT = 1.25f;

    Engine::TextMeasurement Measure(std::string_view text, const Engine::TextStyle& style,
                                    float maxWidth) const override {
        ++measureCount;
        Engine::TextMeasurement out;
        Engine::TextLine line;
        size_t index = 0;  // code points so far
        // The line as it stands up to the last space, to move the word after it when wrapping.
        size_t lastSpaceIndex = 0;
        float widthAtSpace = 0;
        bool hasSpace = false;
        auto endLine = [&](size_t nextFirst) {
            line.characterCount = nextFirst - line.firstCharacter;
            out.lines.push_back(line);
            out.width = line.width > out.width ? line.width : out.width;
            line = Engine::TextLine{nextFirst, 0, 0};
            hasSpace = false;
        };
        size_t at = 0;
        while (at < text.size()) {
            float advance = 0;
            size_t units = 1;
            size_t bytes = folio::text::DecodeAt(text, at).length;
            const char32_t cp = folio::text::DecodeAt(text, at).value;
            if (style.richText && cp == '<') {
                const size_t close = text.find('>', at);
                if (close != std::string_view::npos) {
                    const std::string_view tag = text.substr(at, close + 1 - at);
                    bytes = tag.size();
                    units = folio::text::CodePointCount(tag);
                    advance = tag.starts_with("<sprite=") ? SPRITE_WIDTH * style.fontSize : 0;
                }
            } else if (cp == '\n') {
                at += bytes;
                index += 1;
                endLine(index);
                continue;
            } else {
                advance = GLYPH_WIDTH * style.fontSize;
            }
            if (cp == ' ') {
                hasSpace = true;
                lastSpaceIndex = index;
                widthAtSpace = line.width;
            }
            if (maxWidth > 0 && cp != ' ' && line.width + advance > maxWidth && hasSpace) {
                // Move the current word (after the last space) to a new line.
                const float wordWidth = line.width - widthAtSpace - GLYPH_WIDTH * style.fontSize;
                line.width = widthAtSpace;
                endLine(lastSpaceIndex + 1);
                line.width = wordWidth;
            }
            line.width += advance;
            index += units;
            at += bytes;
        }
        endLine(index);
        out.height = static_cast<float>(out.lines.size()) * LINE_HEIGHT * style.fontSize;
        return out;
    }

    mutable int measureCount = 0;
};

}  // namespace folio::testing
