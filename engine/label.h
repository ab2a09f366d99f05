#pragma once
// A text label. Sizes and lines come from the world's ITextLayout and are cached until the
// text, the style or the available width change, so an idle label measures nothing per frame.

#include <optional>
#include <string>
#include <string_view>

#include "engine/alignment.h"
#include "engine/graphic.h"
#include "engine/layout_element.h"
#include "engine/text_layout.h"

namespace folio::Engine {

class Label : public Graphic, public ILayoutElement {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string_view text);

    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    bool richText() const { return richText_; }
    void SetRichText(bool on);
    bool wrapping() const { return wrapping_; }
    void SetWrapping(bool on);
    // Auto-size picks the largest size from min to max (in whole steps) at which the text fits.
    bool autoSize() const { return autoSize_; }
    void SetAutoSize(bool on, float minSize, float maxSize);
    TextAnchor alignment = TextAnchor::UpperLeft;
    Padding margins() const { return margins_; }
    void SetMargins(Padding margins);

    // The size the text wants: unwrapped width, and the height when wrapped to the current
    // width (both with the margins).
    float preferredWidth() const override;
    float preferredHeight() const override;
    // The text as laid out in the current rectangle.
    size_t lineCount() const { return Layout().lines.size(); }
    const TextMeasurement& textInfo() const { return Layout(); }
    // The font size in use (differs from fontSize() with auto-size).
    float fontSizeUsed() const;

private:
    struct Cache {
        bool valid = false;
        float width = 0;
        float fontSize = 0;
        TextMeasurement measurement;
    };
    const TextMeasurement& Measure(Cache& cache, float maxWidth, float size) const;
    const TextMeasurement& Layout() const;
    float InnerWidth() const;
    void Invalidate();

    std::string text_;
    float fontSize_ = 36;
    bool richText_ = true;
    bool wrapping_ = true;
    bool autoSize_ = false;
    float minSize_ = 18;
    float maxSize_ = 72;
    Padding margins_;
    mutable Cache unwrapped_;
    mutable Cache wrapped_;
    mutable Cache fitted_;
    // The inner size the auto-size was found for.
    mutable std::optional<Vec2> fittedFor_;
    mutable float fittedSize_ = 0;
};

}  // namespace folio::Engine
