/*
 * Checks the parameters of one request and hands them out by type. The constructor copies the
 * query into values_ once all keys and values have passed the UTF-8 and duplicate checks, and the
 * readers then look names up in that map without changing it. Int builds on Text for the lookup
 * and the size limit, and Object passes its text to ParseBoundedObject. Failures leave through
 * Refuse, except in ParseBoundedObject, which returns none and lets its caller choose the message.
 */
#include "gameserver/request_params.h"

#include <charconv>

#include "gameserver/request_error.h"

namespace folio::GameServer {

namespace {

constexpr int MAX_JSON_DEPTH = 32;

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, and no NUL (which
// no text of the reader holds and a database may cut the text at).
bool IsUtf8(std::string_view text) {
    // Each round takes one character: the first byte gives the length and the top bits, and each
    // following byte adds six bits. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9. An empty text
    // passes.
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t cp = 0;
        if (c == 0) {
            return false;
        }
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must precede the loop below, which reads up to text[i + length - 1].
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by length, the smallest code point that needs that many bytes. C0 AF decodes to
        // 0x2F, below the 0x80 for two bytes, so it is refused as overlong.
        static constexpr char32_t MIN_FOR_LENGTH[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < MIN_FOR_LENGTH[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Quoted(std::string_view name) { return "'" + std::string(name) + "'"; }

}  // namespace

RequestParams::RequestParams(const std::multimap<std::string, std::string>& query) {
    for (const auto& [key, value] : query) {
        if (!IsUtf8(key) || !IsUtf8(value)) {
            // The message goes back in the JSON answer, so a key that is itself not UTF-8 is shown
            // as "?".
            Refuse("The parameter " + Quoted(IsUtf8(key) ? key : "?") + " is not valid text");
        }
        if (!values_.emplace(key, value).second) {
            Refuse("The parameter " + Quoted(key) + " is given twice");
        }
    }
}

bool RequestParams::Has(std::string_view name) const { return values_.contains(name); }

const std::string& RequestParams::Text(std::string_view name, size_t maxBytes) const {
    const auto it = values_.find(name);
    if (it == values_.end()) {
        Refuse("The parameter " + Quoted(name) + " is missing");
    }
    if (it->second.size() > maxBytes) {
        Refuse("The parameter " + Quoted(name) + " is longer than " + std::to_string(maxBytes) +
               " bytes");
    }
    // The reference points into values_ and is valid only as long as this object. The limit counts
    // bytes, not characters, and an empty value passes.
    return it->second;
}

std::optional<std::string> RequestParams::OptionalText(std::string_view name,
                                                       size_t maxBytes) const {
    if (!Has(name)) {
        return std::nullopt;
    }
    // Only absence gives none; a value that is present but too long is still refused.
    return Text(name, maxBytes);
}

int64_t RequestParams::Int(std::string_view name, int64_t min, int64_t max) const {
    const std::string& text = Text(name, 24);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit, so "12a" is caught by the end
    // check. A leading space or "+" is an error, and so is a number beyond int64_t, which gets
    // this message and not the range one.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        Refuse("The parameter " + Quoted(name) + " must be a whole number");
    }
    if (value < min || value > max) {
        Refuse("The parameter " + Quoted(name) + " must be from " + std::to_string(min) + " to " +
               std::to_string(max));
    }
    return value;
}

Json RequestParams::Object(std::string_view name, size_t maxBytes,
                           std::optional<std::string> tooLarge) const {
    // Looks the value up itself instead of calling Text, because the caller may replace the
    // message for a text that is too long.
    const auto it = values_.find(name);
    if (it == values_.end()) {
        Refuse("The parameter " + Quoted(name) + " is missing");
    }
    if (it->second.size() > maxBytes) {
        Refuse(tooLarge ? *tooLarge
                        : "The parameter " + Quoted(name) + " is longer than " +
                              std::to_string(maxBytes) + " bytes");
    }
    auto object = ParseBoundedObject(it->second);
    if (!object) {
        Refuse("The parameter " + Quoted(name) + " must be a JSON object");
    }
    return std::move(*object);
}

std::optional<Json> ParseBoundedObject(std::string_view text) {
    bool tooDeep = false;
    const Json::parser_callback_t limit = [&tooDeep](int level, Json::parse_event_t event,
                                                     Json&) {
        if (event == Json::parse_event_t::object_start ||
            event == Json::parse_event_t::array_start) {
            // The outermost container has level 0, so 32 nested ones (levels 0 to 31) pass and the
            // 33rd sets the flag, which then stays set.
            tooDeep = tooDeep || level >= MAX_JSON_DEPTH;
        }
        return !tooDeep;
    };
    Json parsed = Json::parse(text.begin(), text.end(), limit, false);
    // Returning false from the callback only drops the container, and the outer object could still
    // look whole, so tooDeep is tested as well. With exceptions turned off above, a syntax error
    // shows as a discarded value.
    if (tooDeep || parsed.is_discarded() || !parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace folio::GameServer
