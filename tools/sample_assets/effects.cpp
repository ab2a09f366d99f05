#include "tools/sample_assets/effects.h"

#include <functional>
#include <string>

#include "tools/sample_assets/backgrounds.h"

namespace folio::tools::sample {

namespace {

// The effect's root: the background's size, a control group for fading.
Json EffectRoot(const std::string& name) {
    Json root = CentreNode(name, {BACKGROUND_WIDTH, BACKGROUND_HEIGHT});
    root["components"].push_back(CanvasGroupComponent(1));
    return root;
}

// A child filling the root with one component.
Json Layer(const std::string& name, Json component) {
    Json node = FillNode(name);
    node["components"].push_back(std::move(component));
    return node;
}

// Streaks falling from the top edge, slanted by the wind. Each drop lives a little longer
// than its fall through the picture and dies when it leaves it.
Json Rain(int capacity, double rate, std::array<double, 2> speed, std::array<double, 2> direction,
          std::array<double, 2> width, const char* colour, int seed) {
    return {{"type", "particles"}, {"capacity", capacity},     {"rate", rate},
            {"life", {0.9, 1.1}},  {"spawn", "top"},           {"speed", speed},
            {"direction", direction}, {"acceleration", {0, -400}}, {"size", width},
            {"shape", "streak"},   {"streak_seconds", 0.035},  {"start_color", colour},
            {"fade_in", 0.03},     {"fade_out", 0.05},         {"prewarm", 1.5},
            {"seed", seed}};
}

Json RainEffect(const std::string& name) {
    Json root = EffectRoot(name);
    root["children"].push_back(Layer("drops", Rain(700, 560, {1500, 1900}, {-99, -96}, {1.6, 2.4}, "#d6e6f58c", 11)));
    return root;
}

Json HeavyRainEffect(const std::string& name) {
    Json root = EffectRoot(name);
    root["children"].push_back(
        Layer("drops", Rain(1400, 1100, {1900, 2400}, {-104, -100}, {2.0, 3.0}, "#d6e6f599", 12)));
    return root;
}

// Storm rain, and lightning over it every few seconds.
Json StormEffect(const std::string& name) {
    Json root = EffectRoot(name);
    root["children"].push_back(
        Layer("drops", Rain(900, 700, {1800, 2300}, {-102, -98}, {1.8, 2.8}, "#d0def0a0", 13)));
    root["children"].push_back(Layer("strikes", {{"type", "lightning"},
                                                 {"interval", {2.5, 5.0}},
                                                 {"first_delay", 2.4},
                                                 {"duration", 0.7},
                                                 {"flash_color", "#dce6ff80"},
                                                 {"bolt_color", "#ffffff"},
                                                 {"glow_color", "#a8c4ffa0"},
                                                 {"bolt_width", 5},
                                                 {"glow_width", 26},
                                                 {"reach", 0.62},
                                                 {"segments", 16},
                                                 {"branches", 3},
                                                 {"seed", 105}}));
    return root;
}

// Banks of fog drifting slowly sideways over the lower part of the picture, each swelling as
// it fades in and out.
Json FogEffect(const std::string& name) {
    Json banks = Layer("banks", {{"type", "particles"},
                                 {"capacity", 48},
                                 {"rate", 2.0},
                                 {"life", {9, 13}},
                                 {"spawn", "rect"},
                                 {"speed", {10, 26}},
                                 {"direction", {-12, 12}},
                                 {"size", {240, 340}},
                                 {"growth", 10},
                                 {"shape", "puff"},
                                 {"start_color", "#e6eef266"},
                                 {"fade_in", 0.35},
                                 {"fade_out", 0.45},
                                 {"prewarm", 14},
                                 {"seed", 101},
                                 {"cull", false}});
    // The banks lie over the lower 40 % of the picture.
    banks["rect"]["anchor_max"] = {1.0, 0.4};
    Json root = EffectRoot(name);
    root["children"].push_back(banks);
    return root;
}

// Puffs rising from a vent low left of the middle, spreading and thinning as they climb and drift
// with the air.
Json SteamEffect(const std::string& name) {
    Json vent = Layer("vent", {{"type", "particles"},
                               {"capacity", 64},
                               {"rate", 11},
                               {"life", {2.4, 3.4}},
                               {"spawn", "bottom"},
                               {"speed", {70, 120}},
                               {"direction", {78, 102}},
                               {"acceleration", {14, 12}},
                               {"size", {60, 90}},
                               {"growth", 80},
                               {"shape", "puff"},
                               {"start_color", "#f4f4f6a0"},
                               {"end_color", "#e8ecf030"},
                               {"fade_in", 0.12},
                               {"fade_out", 0.4},
                               {"prewarm", 4},
                               {"seed", 102}});
    vent["rect"]["anchor_min"] = {0.3, 0.05};
    vent["rect"]["anchor_max"] = {0.5, 0.85};
    Json root = EffectRoot(name);
    root["children"].push_back(vent);
    return root;
}

}  // namespace

void AddEffects(AssetSet& assets) {
    struct Effect {
        const char* name;
        std::function<Json(const std::string&)> prefab;
    };
    const Effect effects[] = {
        {"fog", FogEffect},   {"steam", SteamEffect},          {"rain", RainEffect},
        {"rain_heavy", HeavyRainEffect}, {"lightning", StormEffect},
    };
    for (const Effect& effect : effects) {
        assets.AddJson(std::string("assets/common/effects/") + effect.name + ".prefab.json", effect.prefab(effect.name));
    }
}

}  // namespace folio::tools::sample
