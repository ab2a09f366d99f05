#pragma once
// Text measurement, as the labels need it. The platform implements it with its font renderer;
// tests use a deterministic double. Character indices count code points of the text as given
// (markup included); a line break inside the text ("\n") always starts a new line.

#include <cstddef>
#include <string_view>
#include <vector>

namespace folio::Engine {

struct TextStyle {
    float fontSize = 36;
    // Interpret markup such as <b>, <color=...> and <sprite=N> (an inline icon).
    bool richText = true;
};

struct TextLine {
    size_t firstCharacter = 0;
    size_t characterCount = 0;
    float width = 0;
};

struct TextMeasurement {
    float width = 0;   // the widest line
    float height = 0;  // all lines
    std::vector<TextLine> lines;
};

class ITextLayout {
public:
    virtual ~ITextLayout() = default;
    // Lays the text out; it wraps at word boundaries to `maxWidth` when that is above zero.
    virtual TextMeasurement Measure(std::string_view text, const TextStyle& style, float maxWidth) const = 0;
};

}  // namespace folio::Engine
