/*
 * Files each location under the endings of its address, so that a lookup is one hash search
 * instead of a scan of the list.
 */
#include "loading/location_index.h"

namespace folio::Loading {

void LocationIndex::Add(const std::vector<Platform::ResourceLocation>& locations, size_t from) {
    for (size_t i = from; i < locations.size(); ++i) {
        const std::string& address = locations[i].primaryKey;
        const bool prefab = locations[i].resourceType == Platform::AssetType::Prefab;
        // "a/b/c.png" is filed under "b/c.png" and "c.png", not under its full text; an address
        // without a slash adds nothing.
        for (size_t slash = address.find('/'); slash != std::string::npos; slash = address.find('/', slash + 1)) {
            Entry& entry = entries_[address.substr(slash + 1)];
            if (entry.any < 0) {
                entry.any = static_cast<int32_t>(i);
            }
            // Kept apart from `any`: a picture at 3 and a prefab at 5 sharing an ending give 3 and
            // 5.
            if (prefab && entry.prefab < 0) {
                entry.prefab = static_cast<int32_t>(i);
            }
        }
    }
}

LocationIndex::Entry LocationIndex::Lookup(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? Entry{} : it->second;
}

}  // namespace folio::Loading
