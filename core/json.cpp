/*
 * Reads loosely typed JSON records: a value of an unusable kind gives the reader's empty value
 * instead of an error. FindMember is the lookup behind the three member readers. ReadString and
 * ReadInt then hand the node to NodeText and NodeInt, while ReadBool converts it itself.
 */
#include "core/json.h"

#include <cmath>
#include <limits>

#include "core/text.h"

namespace folio {

const Json* FindMember(const Json& node, std::string_view key) {
    if (!node.is_object()) {
        return nullptr;
    }
    auto it = node.find(key);
    // The pointer refers into the node, so it holds only while the node lives and is not changed.
    return it == node.end() ? nullptr : &*it;
}

std::optional<std::string> ReadString(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    if (member == nullptr || member->is_null() || member->is_structured()) {
        return std::nullopt;
    }
    return NodeText(*member);
}

int64_t ReadInt(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    return member == nullptr ? 0 : NodeInt(*member);
}

int64_t NodeInt(const Json& node) {
    const Json* member = &node;
    if (member->is_number_integer()) {
        return member->get<int64_t>();
    }
    if (member->is_number_float()) {
        double value = member->get<double>();
        // Casting a double outside the int64_t range is undefined, so NaN, infinities and
        // magnitudes from 9.2e18 up, just under 2^63, are dropped first.
        if (!std::isfinite(value) || value >= 9.2e18 || value <= -9.2e18) {
            return 0;
        }
        return static_cast<int64_t>(value);
    }
    if (member->is_string()) {
        std::string_view s = member->get_ref<const std::string&>();
        s = text::Trim(s);
        int64_t value = 0;
        bool negative = !s.empty() && s[0] == '-';
        size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
        if (i == s.size()) {
            return 0;
        }
        for (; i < s.size(); ++i) {
            // Stopping above 922337203685477579 keeps the next step from overflowing: that value
            // times 10 plus 9 is 9223372036854775799, still under the int64_t maximum. One bad
            // character makes the whole string 0, so "12a" is not 12.
            if (s[i] < '0' || s[i] > '9' || value > std::numeric_limits<int64_t>::max() / 10 - 1) {
                return 0;
            }
            value = value * 10 + (s[i] - '0');
        }
        return negative ? -value : value;
    }
    if (member->is_boolean()) {
        return member->get<bool>() ? 1 : 0;
    }
    return 0;
}

bool ReadBool(const Json& node, std::string_view key) {
    const Json* member = FindMember(node, key);
    if (member == nullptr) {
        return false;
    }
    if (member->is_boolean()) {
        return member->get<bool>();
    }
    if (member->is_number()) {
        return member->get<double>() != 0.0;
    }
    if (member->is_string()) {
        const std::string& s = member->get_ref<const std::string&>();
        // The comparison is exact, so "True" and " 1" read as false.
        return s == "true" || s == "1";
    }
    return false;
}

std::string NodeText(const Json& node) {
    if (node.is_string()) {
        return node.get<std::string>();
    }
    return node.dump();
}

}  // namespace folio
