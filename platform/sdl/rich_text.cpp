/*
 * Splits label text into pieces of one kind and style that follow each other through the source
 * without gaps. Run walks the code points; at a "<" it asks Tag to apply the markup, and otherwise
 * AddCharacter grows or starts a piece. Tag passes its result back through pendingKind_ and
 * pendingSprite_, which Emit then stores. Styles are kept once each in a table that pieces point
 * into, and index_ counts code points of tags too, so caret positions match the raw text.
 */
#include "platform/sdl/rich_text.h"

#include <utility>

#include "core/text.h"
#include "engine/color_text.h"

namespace folio::Platform {
namespace {

// Strips one pair of equal quotes, so 'red' gives red. A lone quote or an unequal pair stays, and
// the value then fails to parse.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Takes what follows a "<" that has no ">" after it. "col" is the start of "color=", so it is
// hidden; "color=#ff" is hidden while its value has no blank or "<"; "x" is no tag's start and
// shows as text. An empty rest matches too, so a lone "<" at the end stays hidden.
bool IsTagBeingTyped(std::string_view rest) {
    static constexpr std::string_view TAGS[] = {"b",      "/b",     "i",      "/i",
                                                "/color", "color=", "sprite="};
    for (std::string_view tag : TAGS) {
        if (tag.starts_with(rest)) {
            return true;
        }
        if (tag.ends_with('=') && rest.starts_with(tag)) {
            return rest.find_first_of(" \t\n<") == std::string_view::npos;
        }
    }
    return false;
}

class Parser {
public:
    Parser(std::string_view text, bool rich) : text_(text), rich_(rich) {
        // Style 0 is the plain one, matching the initial current_ and style_.
        out_.styles.push_back({});
    }

    ParsedText Run() {
        size_t at = 0;
        while (at < text_.size()) {
            const auto cp = folio::text::DecodeAt(text_, at);
            // A decoded length of 0 still moves on by a byte, or the loop would not end.
            const size_t length = cp.length == 0 ? 1 : cp.length;
            if (rich_ && cp.value == '<') {
                const size_t close = text_.find('>', at);
                // The nearest ">" may belong to a later tag: in "a < b <i>" the first body is " b
                // <i", which Tag refuses, so that "<" becomes text and the real tag is found on
                // its own.
                if (close != std::string_view::npos && Tag(text_.substr(at + 1, close - at - 1))) {
                    Emit(pendingKind_, at, close + 1 - at);
                    at = close + 1;
                    continue;
                }
                // Typing writes markup a character at a time: a tag still being typed at the end
                // of the text stays hidden instead of flashing up as text.
                if (close == std::string_view::npos && IsTagBeingTyped(text_.substr(at + 1))) {
                    // Otherwise the piece would carry the number of an earlier sprite tag.
                    pendingSprite_ = -1;
                    Emit(PieceKind::Markup, at, text_.size() - at);
                    break;
                }
            }
            PieceKind kind = PieceKind::Text;
            if (cp.value == ' ' || cp.value == '\t') {
                kind = PieceKind::Space;
            } else if (cp.value == '\n') {
                kind = PieceKind::Break;
            } else if (cp.value == '\r') {
                kind = PieceKind::Markup;
            }
            AddCharacter(kind, at, length);
            at += length;
        }
        out_.characterCount = index_;
        // Moves the result out, so a Parser is good for one Run.
        return std::move(out_);
    }

private:
    // Characters of one kind and style join the piece before them.
    void AddCharacter(PieceKind kind, size_t at, size_t length) {
        // Breaks are never joined, so each newline has its own piece.
        if ((kind == PieceKind::Text || kind == PieceKind::Space) && !out_.pieces.empty()) {
            Piece& last = out_.pieces.back();
            if (last.kind == kind && last.style == style_ &&
                last.byteOffset + last.byteLength == at) {
                last.byteLength += static_cast<uint32_t>(length);
                last.characterCount += 1;
                index_ += 1;
                return;
            }
        }
        Piece p;
        p.kind = kind;
        p.byteOffset = static_cast<uint32_t>(at);
        p.byteLength = static_cast<uint32_t>(length);
        p.firstCharacter = static_cast<uint32_t>(index_);
        p.characterCount = 1;
        p.style = style_;
        out_.pieces.push_back(p);
        index_ += 1;
    }

    void Emit(PieceKind kind, size_t at, size_t length) {
        Piece p;
        p.kind = kind;
        p.byteOffset = static_cast<uint32_t>(at);
        p.byteLength = static_cast<uint32_t>(length);
        p.firstCharacter = static_cast<uint32_t>(index_);
        // A tag takes up as many indices as it has characters: "<b>" counts 3 although nothing of
        // it is drawn.
        p.characterCount =
            static_cast<uint32_t>(folio::text::CodePointCount(text_.substr(at, length)));
        p.style = style_;
        p.sprite = pendingSprite_;
        out_.pieces.push_back(p);
        index_ += p.characterCount;
    }

    // Applies a tag; false when it is not one we know (then it is text).
    bool Tag(std::string_view body) {
        pendingKind_ = PieceKind::Markup;
        pendingSprite_ = -1;
        RichStyle next = current_;
        if (body == "b") {
            next.bold = true;
            boldDepth_++;
        } else if (body == "/b") {
            // Depth handles nesting: in "<b><b>x</b>y</b>" the y is still bold, as the first
            // closing tag leaves a depth of 1. A stray closing tag stays at 0 and is swallowed as
            // markup.
            boldDepth_ = boldDepth_ > 0 ? boldDepth_ - 1 : 0;
            next.bold = boldDepth_ > 0;
        } else if (body == "i") {
            next.italic = true;
            italicDepth_++;
        } else if (body == "/i") {
            italicDepth_ = italicDepth_ > 0 ? italicDepth_ - 1 : 0;
            next.italic = italicDepth_ > 0;
        } else if (body.starts_with("color=")) {
            const auto color = ParseColor(Unquote(body.substr(6)));
            // Refused before any colour state changes, so the tag is shown as typed and the style
            // stays.
            if (!color) {
                return false;
            }
            // Saves the colour to return to. In "<color=red>a<color=blue>b</color>c" the closing
            // tag brings red back for c.
            colors_.push_back(current_.color);
            next.color = color;
        } else if (body == "/color") {
            if (!colors_.empty()) {
                next.color = colors_.back();
                colors_.pop_back();
            } else {
                next.color.reset();
            }
        } else if (body.starts_with("sprite=")) {
            const auto n = folio::text::ParseInt32(Unquote(body.substr(7)));
            if (!n || *n < 0) {
                return false;
            }
            pendingKind_ = PieceKind::Sprite;
            pendingSprite_ = *n;
        } else {
            return false;
        }
        if (!(next == current_)) {
            current_ = next;
            style_ = StyleIndex(next);
        }
        return true;
    }

    // A style that returns, such as plain text after a bold word, gets its old index back.
    uint16_t StyleIndex(const RichStyle& s) {
        for (size_t i = 0; i < out_.styles.size(); ++i) {
            if (out_.styles[i] == s) {
                return static_cast<uint16_t>(i);
            }
        }
        out_.styles.push_back(s);
        return static_cast<uint16_t>(out_.styles.size() - 1);
    }

    std::string_view text_;
    bool rich_;
    ParsedText out_;
    RichStyle current_;
    uint16_t style_ = 0;
    size_t index_ = 0;
    int boldDepth_ = 0;
    int italicDepth_ = 0;
    std::vector<std::optional<Engine::Color>> colors_;
    PieceKind pendingKind_ = PieceKind::Markup;
    int32_t pendingSprite_ = -1;
};

}  // namespace

std::optional<Engine::Color> ParseColor(std::string_view v) {
    // Names ignore case, and an unknown name gives no colour.
    if (v.starts_with('#')) {
        return Engine::ParseHexColor(v);
    }
    static constexpr std::pair<std::string_view, Engine::Color> NAMED[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},     {"purple", {0.63f, 0.13f, 0.94f, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const auto& [name, color] : NAMED) {
        if (folio::text::EqualsIgnoreCase(v, name)) {
            return color;
        }
    }
    return std::nullopt;
}

// With richText false a "<" is ordinary text, while spaces and line breaks still get their own
// pieces.
ParsedText ParseRichText(std::string_view text, bool richText) {
    return Parser(text, richText).Run();
}

}  // namespace folio::Platform
