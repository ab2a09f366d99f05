/*
 * Edits text with a caret counted in code points, while the string itself is indexed in bytes.
 * InsertText, Backspace and Delete build a new value and pass it to Assign, which applies the
 * limit, stores the text, refreshes the label and placeholder and tells listeners. These edits
 * need focus, which ActivateInputField gives and DeactivateInputField takes away; setting the text
 * or moving the caret from code does not.
 */
#include "engine/input_field.h"

#include <algorithm>

#include "core/text.h"
#include "engine/label.h"
#include "engine/text_index.h"

namespace folio::Engine {
namespace {

// `text` cut to at most `limit` code points (0 keeps everything).
std::string_view Limit(std::string_view text, size_t limit) { return limit == 0 ? text : CodePointPrefix(text, limit); }

}  // namespace

// Turns a caret position into a byte offset, so that edits never split a code point: in UTF-8
// "éa", position 1 is byte 2.
size_t InputField::ByteOffset(size_t codePoints) const { return CodePointPrefix(text_, codePoints).size(); }

void InputField::Refresh() {
    if (textComponent != nullptr) {
        textComponent->SetText(text_);
    }
    if (placeholder != nullptr) {
        placeholder->SetEnabled(text_.empty());
    }
}

void InputField::Assign(std::string value, bool notify) {
    std::string limited(Limit(value, characterLimit));
    // A shorter text must not leave the caret beyond its end.
    caret_ = std::min(caret_, folio::text::CodePointCount(limited));
    if (limited == text_) {
        // Equal text is still pushed out, as the label or placeholder may have been attached or
        // changed since; listeners are not told.
        Refresh();
        return;
    }
    text_ = std::move(limited);
    Refresh();
    if (notify) {
        onValueChanged.Invoke(text_);
    }
}

void InputField::SetText(std::string_view text) { Assign(std::string(text), true); }
void InputField::SetTextWithoutNotify(std::string_view text) { Assign(std::string(text), false); }

void InputField::SetCaretPosition(size_t position) { caret_ = std::min(position, folio::text::CodePointCount(text_)); }

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) {
        return;
    }
    focused_ = true;
    caret_ = folio::text::CodePointCount(text_);
    onFocusChanged.Invoke(true);
}

void InputField::DeactivateInputField() {
    if (!focused_) {
        return;
    }
    // Cleared before the events, so a listener that calls this method again returns at the guard
    // and the edit does not end twice.
    focused_ = false;
    onEndEdit.Invoke(text_);
    onFocusChanged.Invoke(false);
}

void InputField::InsertText(std::string_view typed) {
    if (!focused_) {
        return;
    }
    std::string accepted;
    for (size_t at = 0; at < typed.size();) {
        const auto cp = folio::text::DecodeAt(typed, at);
        // In a single-line field the rest of the input is dropped: "ab\ncd" types "ab", submits
        // and ignores "cd".
        if ((cp.value == '\n' || cp.value == '\r') && lineType == LineType::SingleLine) {
            // Whatever came before the line break is typed, then the field submits.
            if (!accepted.empty()) {
                // Recurses one level only, since `accepted` holds no line break at this point.
                InsertText(accepted);
            }
            Submit();
            return;
        }
        accepted.append(typed.substr(at, cp.length));
        at += cp.length;
    }
    const size_t used = folio::text::CodePointCount(text_);
    // The inner min keeps the unsigned subtraction from wrapping when the text is already longer
    // than the limit. With a limit of 5 and 3 code points used, "abcd" is cut to "ab".
    const std::string_view fitting =
        characterLimit == 0 ? std::string_view(accepted) : CodePointPrefix(accepted, characterLimit - std::min(characterLimit, used));
    if (fitting.empty()) {
        return;
    }
    std::string value = text_;
    value.insert(ByteOffset(caret_), fitting);
    // Moved before Assign, so that value listeners find the caret behind the inserted text.
    caret_ += folio::text::CodePointCount(fitting);
    Assign(std::move(value), true);
}

void InputField::Backspace() {
    if (!focused_ || caret_ == 0) {
        return;
    }
    const size_t end = ByteOffset(caret_);
    const size_t begin = ByteOffset(caret_ - 1);
    std::string value = text_;
    value.erase(begin, end - begin);
    --caret_;
    Assign(std::move(value), true);
}

void InputField::Delete() {
    if (!focused_ || caret_ >= folio::text::CodePointCount(text_)) {
        return;
    }
    const size_t begin = ByteOffset(caret_);
    const size_t end = ByteOffset(caret_ + 1);
    std::string value = text_;
    value.erase(begin, end - begin);
    // The caret stays where it is, as the following text closes up to it.
    Assign(std::move(value), true);
}

void InputField::MoveCaret(int delta) {
    const auto count = static_cast<long long>(folio::text::CodePointCount(text_));
    // Signed arithmetic lets the sum go below 0 before it is clamped: caret 2 with delta -5 ends
    // at 0, where an unsigned sum would wrap.
    const long long to = std::clamp(static_cast<long long>(caret_) + delta, 0LL, count);
    caret_ = static_cast<size_t>(to);
}

void InputField::Submit() {
    if (!focused_) {
        return;
    }
    // Raised while the field still has focus; the end-of-edit and focus events follow. If a
    // listener has already ended the edit, the call below does nothing.
    onSubmit.Invoke(text_);
    DeactivateInputField();
}

void InputField::OnPointerClick(const PointerEventData&) { ActivateInputField(); }

}  // namespace folio::Engine
