/*
 * Builds the JSON of scene objects and turns it into text. The node builders share one shape, with
 * name, active flag, rectangle and empty lists of components and children that callers fill in.
 * Json is an ordered type, so keys are written in the order they are listed here. Dump passes the
 * finished tree to a recursive writer that keeps short arrays on one line.
 */
#include "tools/sample_assets/prefab_json.h"

namespace folio::tools::sample {

namespace {

// Braced pairs that each start with a string become a JSON object, while {1, 1} becomes an array.
Json Rect(std::array<double, 2> anchorMin, std::array<double, 2> anchorMax,
          std::array<double, 2> pivot, std::array<double, 2> position, std::array<double, 2> size) {
    return {{"anchor_min", anchorMin}, {"anchor_max", anchorMax}, {"pivot", pivot},
            {"position", position},    {"size", size},            {"scale", {1, 1}}};
}

}  // namespace

Json BottomNode(const std::string& name, std::array<double, 2> size,
                std::array<double, 2> position) {
    return {{"name", name},
            {"active", true},
            {"rect", Rect({0.5, 0}, {0.5, 0}, {0.5, 0}, position, size)},
            {"components", Json::array()},
            {"children", Json::array()}};
}

Json CentreNode(const std::string& name, std::array<double, 2> size) {
    return {{"name", name},
            {"active", true},
            {"rect", Rect({0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0, 0}, size)},
            {"components", Json::array()},
            {"children", Json::array()}};
}

// The anchors span the parent from corner to corner, so a size of zero adds nothing to that span.
Json FillNode(const std::string& name) {
    return {{"name", name},
            {"active", true},
            {"rect", Rect({0, 0}, {1, 1}, {0.5, 0.5}, {0, 0}, {0, 0})},
            {"components", Json::array()},
            {"children", Json::array()}};
}

Json ImageComponent(const std::string& picture, bool preserveAspect) {
    return {{"type", "Image"}, {"picture", picture}, {"color", "#ffffffff"},
            {"preserve_aspect", preserveAspect}};
}

Json CanvasGroupComponent(double alpha) { return {{"type", "CanvasGroup"}, {"alpha", alpha}}; }

Json PartInfoComponent(int offset, std::array<int, 2> imageSize, std::array<int, 4> partRect) {
    return {{"type", "PartInfo"}, {"offset", offset}, {"image_size", imageSize},
            {"part_rect", partRect}};
}

Json EmotionPartComponent(const std::string& defaultEmotion,
                          const std::vector<std::pair<std::string, std::string>>& emotions) {
    // Starting from an explicit object makes an empty list come out as {} and not null. If an
    // emotion is listed twice, the later child wins.
    Json map = Json::object();
    for (const auto& [emotion, child] : emotions) map[emotion] = child;
    return {{"type", "EmotionPart"}, {"default", defaultEmotion}, {"change_time", 0.2},
            {"emotions", map}};
}

// Turns a rectangle measured from the top left into an offset between bottom centres, with y up.
// In a 600 x 1200 figure, the rectangle {200, 100, 200, 240} gives x = 200 + 100 - 300 = 0 and y =
// 1200 - 340 = 860. Dividing by 2.0 keeps half pixels for odd widths.
Json NodeAt(const std::string& name, std::array<int, 2> figureSize, std::array<int, 4> rect) {
    const double x = rect[0] + rect[2] / 2.0 - figureSize[0] / 2.0;
    const double y = figureSize[1] - (rect[1] + rect[3]);
    return BottomNode(name, {static_cast<double>(rect[2]), static_cast<double>(rect[3])}, {x, y});
}

namespace {

// True for plain values, empty objects and arrays without nested containers. Even an empty object
// inside an array makes that array spread over lines.
bool IsFlat(const Json& value) {
    if (value.is_object()) return value.empty();
    if (!value.is_array()) return true;
    for (const Json& item : value) {
        if (item.is_object() || item.is_array()) return false;
    }
    return true;
}

// Two-space indentation, with arrays of plain values (sizes, positions) kept on one line.
void Write(const Json& value, int depth, std::string& out) {
    if (IsFlat(value)) {
        out += value.dump();
        return;
    }
    const std::string inner(static_cast<size_t>(depth + 1) * 2, ' ');
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += inner;
        // Only objects have keys; asking an array's iterator for one throws. Dumping the key as a
        // JSON string adds its quotes and escapes.
        if (object) out += Json(it.key()).dump() + ": ";
        Write(*it, depth + 1, out);
        // The last entry gets no comma, since JSON forbids a trailing one. `i` is counted beside
        // the iterator for this test.
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (object ? "}" : "]");
}

}  // namespace

std::string Dump(const Json& node) {
    std::string out;
    Write(node, 0, out);
    return out + "\n";
}

}  // namespace folio::tools::sample
