#pragma once
// Finds the first collected location whose address ends with "/" + key, in constant time: for
// every "/" in an address, the text after it is a key that address answers to; the first
// location to claim a key keeps it (the novel's own label is collected before "common").

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_catalog.h"

namespace folio::Loading {

class LocationIndex {
public:
    // Indexes locations[from..] (earlier ones are already indexed).
    void Add(const std::vector<Platform::ResourceLocation>& locations, size_t from);
    void Clear() { entries_.clear(); }

    // Positions in the list, or -1.
    int32_t First(std::string_view key) const { return Lookup(key).any; }
    int32_t FirstPrefab(std::string_view key) const { return Lookup(key).prefab; }

private:
    struct Entry {
        int32_t any = -1;
        int32_t prefab = -1;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    Entry Lookup(std::string_view key) const;

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
};

}  // namespace folio::Loading
