#pragma once
// The JSON node shared by every subsystem: nlohmann's ordered_json keeps member order.
// Reading conventions for records: a missing (or null) string reads as none, a missing
// integer as 0, a missing boolean as false.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace folio {

using Json = nlohmann::ordered_json;

// The member `key` of an object node, or nullptr when the node is not an object or lacks it.
const Json* FindMember(const Json& node, std::string_view key);

// A string member as text; a number or boolean member as its JSON text; anything else none.
std::optional<std::string> ReadString(const Json& node, std::string_view key);
// An integer member; a number with a fraction is truncated; a string holding an integer is
// parsed; anything else (missing included) is 0.
int64_t ReadInt(const Json& node, std::string_view key);
// The same reading for a node itself.
int64_t NodeInt(const Json& node);
// A boolean member; a number is true when not 0; the strings "true"/"1" are true; else false.
bool ReadBool(const Json& node, std::string_view key);

// The text value a node gives as a story value: a string as itself, other nodes as JSON text.
std::string NodeText(const Json& node);

}  // namespace folio
