#pragma once
// Parts specs: a character key that assembles a figure from part pictures, "anna: body,
// dress_red, hair-2". Somewhere in the key a name of letters, digits, "_" or "-" is followed by
// optional white space and a colon; the rest of the line after the colon is the part list, in
// which every run of letters, digits, "_" or "-" is one part. Letters and digits are Unicode's.
// A key without such a colon is a plain resource key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folio::Loading {

struct PartsSpec {
    std::string name;
    std::vector<std::string> parts;
};

// None for a plain key. A parts key whose part list holds no part raises TableError
// "[Table Error] Invalid parts format: '<key>'".
std::optional<PartsSpec> TryParseParts(std::string_view key);

// The two resource names a part may have: the character's own "{name}_{part}_part", used when
// the catalog has it, else the shared "{part}_part".
struct PartResourceNames {
    std::string specific;
    std::string shared;
};
PartResourceNames PartResourceNamesOf(std::string_view name, std::string_view part);

}  // namespace folio::Loading
