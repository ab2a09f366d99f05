/*
 * Answers size questions about a label by measuring its text through the world's text layout and
 * keeping the results. The unwrapped width, the wrapped height and the text as shown each have a
 * cache of their own, so asking for one does not evict another. Changes made through the setters
 * drop them all, while a resized rectangle is noticed on the next read, because the width is
 * compared there.
 */
#include "engine/label.h"

#include <cmath>

#include "engine/scene_object.h"
#include "engine/world.h"

namespace folio::Engine {

void Label::Invalidate() {
    unwrapped_.valid = false;
    wrapped_.valid = false;
    fitted_.valid = false;
    fittedFor_.reset();
}

void Label::SetText(std::string_view text) {
    if (text_ != text) {
        text_.assign(text);
        Invalidate();
    }
}

void Label::SetFontSize(float size) {
    if (fontSize_ != size) {
        fontSize_ = size;
        Invalidate();
    }
}

void Label::SetRichText(bool on) {
    if (richText_ != on) {
        richText_ = on;
        Invalidate();
    }
}

void Label::SetWrapping(bool on) {
    if (wrapping_ != on) {
        wrapping_ = on;
        Invalidate();
    }
}

void Label::SetAutoSize(bool on, float minSize, float maxSize) {
    autoSize_ = on;
    minSize_ = minSize;
    maxSize_ = maxSize;
    Invalidate();
}

void Label::SetMargins(Padding margins) {
    margins_ = margins;
    Invalidate();
}

// The key is only width and size, so a change of text or rich text must go through Invalidate. The
// reference returned points into the cache, and the next miss on that cache overwrites it.
const TextMeasurement& Label::Measure(Cache& cache, float maxWidth, float size) const {
    if (!cache.valid || cache.width != maxWidth || cache.fontSize != size) {
        cache.measurement = {};
        if (const ITextLayout* layout = world().textLayout()) {
            cache.measurement = layout->Measure(text_, TextStyle{size, richText_}, maxWidth);
        }
        cache.valid = true;
        cache.width = maxWidth;
        cache.fontSize = size;
    }
    return cache.measurement;
}

float Label::InnerWidth() const { return rectTransform().size().x - margins_.left - margins_.right; }

float Label::fontSizeUsed() const {
    if (!autoSize_) {
        return fontSize_;
    }
    const Vec2 size = rectTransform().size();
    const Vec2 inner{InnerWidth(), size.y - margins_.top - margins_.bottom};
    if (fittedFor_ == inner) {
        return fittedSize_;
    }
    // The largest whole size that fits, searched by halving; the minimum when none fits.
    int lo = static_cast<int>(std::ceil(minSize_));
    int hi = static_cast<int>(std::floor(maxSize_));
    int best = lo;
    Cache probe;
    // Halving relies on larger text not fitting where smaller text does not. From 18 to 72 the
    // first try is 45; if it fits, 59 follows, and if that fails, 52.
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const TextMeasurement& m = Measure(probe, wrapping_ ? inner.x : 0, static_cast<float>(mid));
        if (m.height <= inner.y && m.width <= inner.x) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
        probe.valid = false;
    }
    fittedFor_ = inner;
    fittedSize_ = static_cast<float>(best);
    return fittedSize_;
}

const TextMeasurement& Label::Layout() const {
    return Measure(fitted_, wrapping_ ? InnerWidth() : 0, fontSizeUsed());
}

// Both preferences use the set font size, not the fitted one, so reading them starts no search.
float Label::preferredWidth() const { return Measure(unwrapped_, 0, fontSize_).width + margins_.left + margins_.right; }

float Label::preferredHeight() const {
    return Measure(wrapped_, wrapping_ ? InnerWidth() : 0, fontSize_).height + margins_.top + margins_.bottom;
}

}  // namespace folio::Engine
