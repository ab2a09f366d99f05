#pragma once
// The tabs a selector page may open: one per special variant type, in display order, with the
// look of the picture area while the tab is open ("ShowType": the whole figure, its head or its
// body). The reader's selector window and the table checker both read this one table.
#include <array>
#include <cstdint>
#include <string_view>

namespace folio::Reader::UI {

// Values of the picture area's "ShowType" parameter.
namespace SelectorShowType {
inline constexpr int32_t FIGURE = 0;
inline constexpr int32_t HEAD = 1;
inline constexpr int32_t BODY = 2;
}  // namespace SelectorShowType

struct SelectorTabInfo {
    std::string_view type;
    int32_t animKey;
    // The tab's label (an interface text key).
    std::string_view caption;
};

inline constexpr std::array<SelectorTabInfo, 2> SELECTOR_TABS{{
    {"VHAIR", SelectorShowType::HEAD, "Hair"},
    {"VCOAT", SelectorShowType::BODY, "Coat"},
}};

// The tab of a special variant type, or null when no tab shows it.
constexpr const SelectorTabInfo* FindSelectorTab(std::string_view type) {
    for (const auto& tab : SELECTOR_TABS) {
        if (tab.type == type) {
            return &tab;
        }
    }
    return nullptr;
}

}  // namespace folio::Reader::UI
