#pragma once
// Values to JSON nodes, and JSON files. Story variables, the image cache index, analytics
// and tester saves all go through here.

#include <concepts>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/json.h"

namespace folio {

class JSONUtils {
public:
    // By the value's kind: none -> null, text -> string, integer or float -> number,
    // bool -> boolean, std::variant -> its alternative, a map -> object, another sequence ->
    // array, anything else -> null. Map keys are named by their text form. In a map with
    // text keys, entries whose value is none are left out; with other keys they become null.
    template <class T>
    static Json ValueToNode(const T& value);

    // Reads and parses the file. None for a missing file or any read or parse failure, and
    // for a JSON null unless canBeNull.
    static std::optional<Json> TryLoadJSON(const std::string& path, bool canBeNull);
    // Writes the node's compact text, replacing the file atomically. Raises FileWriteError.
    static void SaveJSON(const std::string& path, const Json& json);

private:
    template <class T>
    static bool IsNone(const T& value);
    template <class K>
    static std::string KeyText(const K& key);
};

namespace json_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <class T>
concept TextLike = std::is_convertible_v<const T&, std::string_view>;
template <class T>
concept MapLike = requires(const T& m) {
    typename T::key_type;
    typename T::mapped_type;
    m.begin();
    m.end();
};
template <class T>
concept Sequence = requires(const T& s) {
    std::begin(s);
    std::end(s);
};

}  // namespace json_detail

template <class T>
bool JSONUtils::IsNone(const T& value) {
    if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t> ||
                  std::is_same_v<T, std::monostate>) {
        return true;
    } else if constexpr (json_detail::IsOptional<T>::value) {
        return !value.has_value();
    } else if constexpr (std::is_pointer_v<T>) {
        return value == nullptr;
    } else {
        return false;
    }
}

template <class K>
std::string JSONUtils::KeyText(const K& key) {
    if constexpr (json_detail::TextLike<K>) {
        return std::string(std::string_view(key));
    } else if constexpr (std::is_integral_v<K> || std::is_floating_point_v<K>) {
        return Json(key).dump();
    } else {
        return ValueToNode(key).dump();
    }
}

template <class T>
Json JSONUtils::ValueToNode(const T& value) {
    if constexpr (std::is_same_v<T, Json>) {
        return value;
    } else if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t> ||
                         std::is_same_v<T, std::monostate>) {
        return Json(nullptr);
    } else if constexpr (json_detail::IsOptional<T>::value) {
        return value ? ValueToNode(*value) : Json(nullptr);
    } else if constexpr (std::is_pointer_v<T>) {
        if (value == nullptr) {
            return Json(nullptr);
        }
        if constexpr (json_detail::TextLike<T>) {
            return Json(std::string(std::string_view(value)));
        } else {
            return ValueToNode(*value);
        }
    } else if constexpr (json_detail::TextLike<T>) {
        return Json(std::string(std::string_view(value)));
    } else if constexpr (std::is_same_v<T, bool>) {
        return Json(value);
    } else if constexpr (std::is_integral_v<T> || std::is_floating_point_v<T>) {
        return Json(value);
    } else if constexpr (json_detail::IsVariant<T>::value) {
        return std::visit([](const auto& alternative) { return ValueToNode(alternative); }, value);
    } else if constexpr (json_detail::MapLike<T>) {
        constexpr bool textKeys = json_detail::TextLike<typename T::key_type>;
        Json object = Json::object();
        for (const auto& [key, element] : value) {
            if (IsNone(element)) {
                if constexpr (!textKeys) {
                    object[KeyText(key)] = nullptr;
                }
                continue;
            }
            object[KeyText(key)] = ValueToNode(element);
        }
        return object;
    } else if constexpr (json_detail::Sequence<T>) {
        Json array = Json::array();
        for (const auto& element : value) {
            array.push_back(ValueToNode(element));
        }
        return array;
    } else {
        return Json(nullptr);
    }
}

}  // namespace folio
