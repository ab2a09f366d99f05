#include "tools/sample_assets/effects.h"

#include <cmath>
#include <functional>

#include "tools/art/paint.h"
#include "tools/sample_assets/backgrounds.h"

namespace folio::tools::sample {

namespace {

using art::Color;
using art::Surface;

// Effects are drawn at half the background's size and stretched over it: they are soft.
constexpr int W = BACKGROUND_WIDTH / 2, H = BACKGROUND_HEIGHT / 2;

// Banks of fog that tile sideways: a bank leaving one edge comes back at the other.
void Fog(Surface& s) {
    art::Random random(101);
    for (int i = 0; i < 14; ++i) {
        const double y = random.Uniform(H * 0.3, H * 1.0);
        const double x = random.Uniform(0, W);
        const double rx = random.Uniform(110, 220), ry = random.Uniform(30, 60);
        const Color color = Color::Hex(0xE6EEF2, random.Uniform(0.28, 0.45));
        for (double wrap : {-static_cast<double>(W), 0.0, static_cast<double>(W)}) {
            art::SoftShape(s, [=](cairo_t* cr) { art::Ellipse(cr, x + wrap, y, rx, ry); }, color, 60);
        }
    }
    art::SoftShape(s, [](cairo_t* cr) { cairo_rectangle(cr, -40, H * 0.7, W + 80, H * 0.4); },
                   Color::Hex(0xE6EEF2, 0.35), 70);
}

void Steam(Surface& s) {
    art::Random random(102);
    // Puffs rising from the bottom left, spreading and thinning as they climb.
    for (int i = 0; i < 26; ++i) {
        const double t = random.Uniform(0, 1);
        const double x = 90 + t * 160 + random.Uniform(-40, 40);
        const double y = H - 40 - t * (H * 0.8);
        const double r = 30 + t * 70;
        art::SoftShape(s, [=](cairo_t* cr) { art::Ellipse(cr, x, y, r * 1.2, r); },
                       Color::Hex(0xF4F4F6, 0.55 * (1 - t * 0.7)), 16 + t * 30);
    }
}

// Streaks of rain that tile vertically: a drop leaving the bottom comes back at the top, so
// two copies stacked and scrolled down by one height loop without a seam.
void Rain(Surface& s, int drops, double length, double alpha) {
    art::Random random(drops);
    cairo_t* cr = s.cr();
    if (drops > 500) {
        cairo_rectangle(cr, 0, 0, W, H);
        art::SetColor(cr, Color::Hex(0x1C2633, 0.18));
        cairo_fill(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < drops; ++i) {
        const double x = random.Uniform(-20, W + 10), y = random.Uniform(0, H);
        const double l = length * random.Uniform(0.6, 1.2);
        const Color color = Color::Hex(0xD6E6F5, alpha * random.Uniform(0.5, 1));
        const double width = random.Uniform(0.8, 1.6);
        for (double wrap : {-static_cast<double>(H), 0.0}) {
            cairo_new_path(cr);
            cairo_move_to(cr, x, y + wrap);
            cairo_line_to(cr, x + l * 0.08, y + wrap + l);
            art::SetColor(cr, color);
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        }
    }
}

void Lightning(Surface& s) {
    art::Random random(105);
    cairo_t* cr = s.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    art::SetLinear(cr, 0, 0, 0, H, {{0, Color::Hex(0xDCE6FF, 0.28)}, {1, Color::Hex(0xDCE6FF, 0.0)}});
    cairo_fill(cr);
    // A jagged bolt with one fork.
    std::vector<std::pair<double, double>> bolt;
    double x = W * 0.62, y = 0;
    while (y < H * 0.62) {
        bolt.emplace_back(x, y);
        x += random.Uniform(-30, 22);
        y += random.Uniform(22, 44);
    }
    bolt.emplace_back(x, y);
    const auto path = [&](cairo_t* c, size_t from, double dx) {
        for (size_t i = from; i < bolt.size(); ++i) {
            const double bx = bolt[i].first + (i - from) * dx, by = bolt[i].second;
            if (i == from) cairo_move_to(c, bx, by); else cairo_line_to(c, bx, by);
        }
    };
    for (const auto& [from, dx] : {std::pair<size_t, double>{0, 0.0}, {bolt.size() / 2, 9.0}}) {
        // The glow: a thick quad around every segment, blurred.
        art::SoftShape(s, [&](cairo_t* c) {
            for (size_t i = from + 1; i < bolt.size(); ++i) {
                const double ax = bolt[i - 1].first + (i - 1 - from) * dx, ay = bolt[i - 1].second;
                const double bx = bolt[i].first + (i - from) * dx, by = bolt[i].second;
                const double len = std::hypot(bx - ax, by - ay);
                const double nx = -(by - ay) / len * 7, ny = (bx - ax) / len * 7;
                cairo_move_to(c, ax + nx, ay + ny);
                cairo_line_to(c, bx + nx, by + ny);
                cairo_line_to(c, bx - nx, by - ny);
                cairo_line_to(c, ax - nx, ay - ny);
                cairo_close_path(c);
            }
        }, Color::Hex(0xA8C4FF, 0.8), 18);
        cairo_new_path(cr);
        path(cr, from, dx);
        art::SetColor(cr, Color::Hex(0xFFFFFF));
        cairo_set_line_width(cr, from == 0 ? 4 : 2.5);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// A node filling its parent, moved by `position` (layout units, y up).
Json Shifted(const std::string& name, std::array<double, 2> position) {
    Json node = FillNode(name);
    node["rect"]["position"] = position;
    return node;
}

Json AnimatorComponent(const std::string& state, double length, const Json& clip) {
    return {{"type", "Animator"},
            {"states", Json::array({{{"name", state}, {"length", length}, {"loop", true},
                                     {"speed", 1}, {"clip", clip}}})}};
}

// The effect's root: the background's size, a control group for fading.
Json EffectRoot(const std::string& name) {
    Json root = CentreNode(name, {BACKGROUND_WIDTH, BACKGROUND_HEIGHT});
    root["components"].push_back(CanvasGroupComponent(1));
    return root;
}

// Rain falls: two copies of the picture, one above the other, scroll down by one height and
// start again.
Json FallingRain(const std::string& name, const std::string& file, double seconds) {
    Json fall = FillNode("fall");
    fall["components"].push_back(AnimatorComponent(
        "fall", seconds,
        Json::array({{{"modifier", "RTPosition"}, {"from", {0, 0}}, {"to", {0, -BACKGROUND_HEIGHT}}}})));
    for (const auto& [child, y] : {std::pair<const char*, double>{"drops", 0}, {"drops_above", BACKGROUND_HEIGHT}}) {
        Json drops = Shifted(child, {0, y});
        drops["components"].push_back(ImageComponent(file));
        fall["children"].push_back(drops);
    }
    Json root = EffectRoot(name);
    root["children"].push_back(fall);
    return root;
}

// Lightning strikes at once and fades in 0.4 s, then the sky stays dark for the rest of the
// 4 s loop.
Json FlashingLightning(const std::string& name, const std::string& file) {
    Json root = EffectRoot(name);
    root["components"].push_back(ImageComponent(file));
    root["components"].push_back(AnimatorComponent(
        "strike", 4,
        Json::array({{{"modifier", "DisplayState"}, {"show", false}, {"from_alpha", 1}, {"alpha_change", -10}}})));
    return root;
}

// Fog drifts: two copies side by side slide left by one width in 40 s and start again.
Json DriftingFog(const std::string& name, const std::string& file) {
    Json drift = FillNode("drift");
    drift["components"].push_back(AnimatorComponent(
        "drift", 40,
        Json::array({{{"modifier", "RTPosition"}, {"from", {0, 0}}, {"to", {-BACKGROUND_WIDTH, 0}}}})));
    for (const auto& [child, x] : {std::pair<const char*, double>{"banks", 0}, {"banks_right", BACKGROUND_WIDTH}}) {
        Json banks = Shifted(child, {x, 0});
        banks["components"].push_back(ImageComponent(file));
        drift["children"].push_back(banks);
    }
    Json root = EffectRoot(name);
    root["children"].push_back(drift);
    return root;
}

Json StillPicture(const std::string& name, const std::string& file) {
    Json root = EffectRoot(name);
    root["components"].push_back(ImageComponent(file));
    return root;
}

}  // namespace

void AddEffects(AssetSet& assets) {
    struct Effect {
        const char* name;
        std::function<void(Surface&)> draw;
        std::function<Json(const std::string&, const std::string&)> prefab;
    };
    const Effect effects[] = {
        {"fog", Fog, DriftingFog},
        {"steam", Steam, StillPicture},
        {"rain", [](Surface& s) { Rain(s, 260, 34, 0.45); },
         [](const std::string& n, const std::string& f) { return FallingRain(n, f, 0.9); }},
        {"rain_heavy", [](Surface& s) { Rain(s, 700, 52, 0.55); },
         [](const std::string& n, const std::string& f) { return FallingRain(n, f, 0.55); }},
        {"lightning", Lightning, FlashingLightning},
    };
    for (const Effect& effect : effects) {
        Surface picture(W, H);
        effect.draw(picture);
        const std::string file = std::string("images/effects/") + effect.name + ".png";
        assets.AddPng("assets/common/" + file, picture);
        assets.AddJson(std::string("assets/common/effects/") + effect.name + ".prefab.json",
                       effect.prefab(effect.name, file));
        assets.AddToSheet("Effects", effect.name, std::move(picture), true);
    }
}

}  // namespace folio::tools::sample
