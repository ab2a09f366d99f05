#pragma once
// Builders for the scene-object files (*.prefab.json) of the chapter assets: nodes with a
// rectangle, components and children, as content/README.md describes them.

#include <array>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace folio::tools::sample {

using Json = nlohmann::ordered_json;

// A node anchored and pivoted at its bottom centre, `position` from the parent's bottom centre.
Json BottomNode(const std::string& name, std::array<double, 2> size,
                std::array<double, 2> position = {0, 0});
// A node centred in its parent.
Json CentreNode(const std::string& name, std::array<double, 2> size);
// A node filling its parent.
Json FillNode(const std::string& name);

Json ImageComponent(const std::string& picture, bool preserveAspect = false);
Json CanvasGroupComponent(double alpha);
Json PartInfoComponent(int offset, std::array<int, 2> imageSize, std::array<int, 4> partRect);
// `emotions` maps each emotion to the name of the child holding its face.
Json EmotionPartComponent(const std::string& defaultEmotion,
                          const std::vector<std::pair<std::string, std::string>>& emotions);

// The node placed where `rect` (x, y, width, height, y down) is in a figure of `figureSize`,
// with the figure's bottom centre as origin.
Json NodeAt(const std::string& name, std::array<int, 2> figureSize, std::array<int, 4> rect);

std::string Dump(const Json& node);

}  // namespace folio::tools::sample
