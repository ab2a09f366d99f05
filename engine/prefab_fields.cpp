/*
 * Turns members of a JSON object into typed values and keeps a missing member apart from a bad
 * one: null from FindMember leads to the fallback, a value of the wrong kind to a
 * PrefabFieldError. The scalar readers check kind and range themselves, while the vector and
 * rectangle readers share NumberArray, which checks the whole array before an element is used.
 * CheckMembers covers what the others cannot notice, since they look up only the key they are
 * given: names that nobody asked for.
 */
#include "engine/prefab_fields.h"

#include <cmath>
#include <limits>

#include "engine/color_text.h"
#include "engine/prefab.h"

namespace folio::Engine::PrefabFields {

namespace {

// Does not return, so Int may end with a call to it and the checks need no return after it.
[[noreturn]] void Bad(std::string_view key, std::string_view expected) {
    throw PrefabFieldError("`" + std::string(key) + "` must be " + std::string(expected));
}

float NumberOf(const Json& value, std::string_view key) {
    if (!value.is_number()) {
        Bad(key, "a number");
    }
    const double d = value.get<double>();
    // The limit is tested on the double, because converting one outside float's range is
    // undefined: 1e39 is finite here but above float's maximum of about 3.4e38, so it is refused.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        Bad(key, "a finite number");
    }
    return static_cast<float>(d);
}

// The array member `key` with `minCount` to `maxCount` numbers, or null when missing.
const Json* NumberArray(const Json& object, std::string_view key, size_t minCount, size_t maxCount,
                        std::string_view expected) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) {
        return nullptr;
    }
    if (!value->is_array() || value->size() < minCount || value->size() > maxCount) {
        Bad(key, expected);
    }
    // Called for its check alone; the callers can then read the elements with get<float> without
    // testing them again.
    for (const Json& n : *value) {
        NumberOf(n, key);
    }
    return value;
}

}  // namespace

void CheckMembers(const Json& object, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : object.items()) {
        bool known = key == "type";
        for (std::string_view a : allowed) {
            known = known || key == a;
        }
        if (!known) {
            throw PrefabFieldError("unknown member `" + key + "`");
        }
    }
}

float Float(const Json& object, std::string_view key, float fallback) {
    const Json* value = FindMember(object, key);
    return value == nullptr ? fallback : NumberOf(*value, key);
}

int32_t Int(const Json& object, std::string_view key, int32_t fallback) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) {
        return fallback;
    }
    if (value->is_number_integer()) {
        // Unsigned values are compared as uint64 first: 18446744073709551615 read as int64 would
        // become -1 and pass. A number written as 3.0 is stored as floating point, so it fails the
        // test above and is refused.
        if (value->is_number_unsigned() ? value->get<uint64_t>() <= INT32_MAX
                                        : (value->get<int64_t>() >= INT32_MIN && value->get<int64_t>() <= INT32_MAX)) {
            return static_cast<int32_t>(value->get<int64_t>());
        }
    }
    Bad(key, "a whole number");
}

bool Bool(const Json& object, std::string_view key, bool fallback) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) {
        return fallback;
    }
    if (!value->is_boolean()) {
        Bad(key, "true or false");
    }
    return value->get<bool>();
}

std::optional<std::string> String(const Json& object, std::string_view key) {
    const Json* value = FindMember(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        Bad(key, "a string");
    }
    return value->get<std::string>();
}

std::string RequiredString(const Json& object, std::string_view key) {
    auto text = String(object, key);
    // A missing member and an empty text share this message; a value of another kind was already
    // refused by String.
    if (!text || text->empty()) {
        Bad(key, "a non-empty string");
    }
    return *text;
}

Vec2 Vector2(const Json& object, std::string_view key, Vec2 fallback) {
    const Json* v = NumberArray(object, key, 2, 2, "[x, y]");
    return v == nullptr ? fallback : Vec2{(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Vec3 Vector3(const Json& object, std::string_view key, Vec3 fallback) {
    const Json* v = NumberArray(object, key, 2, 3, "[x, y] or [x, y, z]");
    if (v == nullptr) {
        return fallback;
    }
    // With two numbers z is 1 whatever the fallback holds, so [2, 3] reads as (2, 3, 1).
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), v->size() == 3 ? (*v)[2].get<float>() : 1.0f};
}

Rect Rectangle(const Json& object, std::string_view key, Rect fallback) {
    const Json* v = NumberArray(object, key, 4, 4, "[x, y, width, height]");
    if (v == nullptr) {
        return fallback;
    }
    Rect r{{(*v)[0].get<float>(), (*v)[1].get<float>()}, {(*v)[2].get<float>(), (*v)[3].get<float>()}};
    if (r.size.x < 0 || r.size.y < 0) {
        Bad(key, "[x, y, width, height] with sizes not negative");
    }
    return r;
}

Color HexColor(const Json& object, std::string_view key, Color fallback) {
    auto text = String(object, key);
    if (!text) {
        return fallback;
    }
    // The lengths count the leading #: 7 means six digits, 9 means eight. Other lengths are
    // refused before ParseHexColor is asked.
    auto color = (text->size() == 7 || text->size() == 9) ? ParseHexColor(*text) : std::nullopt;
    if (!color) {
        Bad(key, "\"#rrggbb\" or \"#rrggbbaa\"");
    }
    return *color;
}

}  // namespace folio::Engine::PrefabFields
