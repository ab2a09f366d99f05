#pragma once
// Reading the members of a prefab node or component. Every helper raises PrefabFieldError
// naming the member when its value has the wrong kind; a missing member gives the fallback.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "engine/math.h"

namespace folio::Engine::PrefabFields {

// Refuses a member not in `allowed` ("type" is always allowed on components).
void CheckMembers(const Json& object, std::initializer_list<std::string_view> allowed);

float Float(const Json& object, std::string_view key, float fallback);
// A whole number within int32.
int32_t Int(const Json& object, std::string_view key, int32_t fallback);
bool Bool(const Json& object, std::string_view key, bool fallback);
std::optional<std::string> String(const Json& object, std::string_view key);
// Present and a non-empty string.
std::string RequiredString(const Json& object, std::string_view key);
// [x, y].
Vec2 Vector2(const Json& object, std::string_view key, Vec2 fallback);
// [x, y] (z 1) or [x, y, z].
Vec3 Vector3(const Json& object, std::string_view key, Vec3 fallback);
// [x, y, width, height], the sizes not negative.
Rect Rectangle(const Json& object, std::string_view key, Rect fallback);
// "#rrggbb" or "#rrggbbaa".
Color HexColor(const Json& object, std::string_view key, Color fallback);

}  // namespace folio::Engine::PrefabFields
