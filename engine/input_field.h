#pragma once
// A text input field. A click focuses it (the platform then shows the on-screen keyboard);
// typed text goes in at the caret. The caret and the character limit count code points, so an
// edit never splits a character. Single-line fields take no line breaks: Enter submits.

#include <string>
#include <string_view>

#include "core/event.h"
#include "engine/selectable.h"

namespace folio::Engine {

class Label;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class LineType { SingleLine, MultiLine };

    folio::Event<const std::string&> onValueChanged;
    folio::Event<const std::string&> onSubmit;
    folio::Event<const std::string&> onEndEdit;
    // True when focused (show the keyboard), false when focus is lost.
    folio::Event<bool> onFocusChanged;

    // Shows the text; the placeholder is shown instead while the text is empty.
    Label* textComponent = nullptr;
    Label* placeholder = nullptr;
    LineType lineType = LineType::SingleLine;
    // In code points; 0 is no limit.
    size_t characterLimit = 0;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    size_t caretPosition() const { return caret_; }
    void SetCaretPosition(size_t position);
    bool isFocused() const { return focused_; }

    void ActivateInputField();
    void DeactivateInputField();
    // Keyboard input while focused. A line break in a single-line field submits instead.
    void InsertText(std::string_view typed);
    void Backspace();
    void Delete();
    void MoveCaret(int delta);
    // Enter on a single-line field: onSubmit, then onEndEdit, and focus goes.
    void Submit();

    void OnPointerClick(const PointerEventData&) override;

protected:
    void OnDisable() override { DeactivateInputField(); }

private:
    void Assign(std::string value, bool notify);
    void Refresh();
    size_t ByteOffset(size_t codePoints) const;

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
};

}  // namespace folio::Engine
