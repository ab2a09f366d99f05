/*
 * Turns the JSON of an Animator into a function that builds the component. ReadAnimator checks the
 * whole description first: ReadState reads each state, and ReadModifier turns each clip entry into
 * a maker, a function that creates the modifier later. The build function then runs those makers
 * for each object it is given, filling a new controller and attaching it. Field errors are thrown
 * while reading, not while building, and gain the modifier and state names on their way up.
 */
#include "ui/prefab_animator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/prefab.h"
#include "engine/prefab_fields.h"
#include "engine/scene_object.h"
#include "ui/animation_modifiers.h"
#include "ui/modifier_clip.h"

namespace folio::Animation {

namespace {

namespace F = Engine::PrefabFields;
namespace M = Modifiers;
using Engine::PrefabFieldError;
using Engine::Vec2;
using Engine::Vec3;

// Makes a fresh modifier for every built object (modifiers keep the object they drive).
using ModifierMaker = std::function<std::shared_ptr<IAnimationModifier>()>;

// The outermost modifier has depth 0, so up to eight more can sit inside one another below it and
// the ninth is refused. This bounds the recursion that a deeply nested description would cause.
constexpr int MAX_NESTING = 8;

// Declared ahead because ReadInner and ReadModifier call each other.
ModifierMaker ReadModifier(const Json& m, int depth);

ModifierMaker ReadInner(const Json& m, int depth) {
    const Json* other = FindMember(m, "other");
    if (other == nullptr) {
        throw PrefabFieldError("`other` must be a modifier");
    }
    return ReadModifier(*other, depth + 1);
}

// Reads and checks the fields now and returns a maker for later. The makers capture the values
// they need by copy and never refer to `m`, because they can be called after the JSON is gone. To
// add a kind, list its members in CheckMembers, read them into locals and capture those.
ModifierMaker ReadModifier(const Json& m, int depth) {
    if (depth > MAX_NESTING) {
        throw PrefabFieldError("modifiers nested deeper than " + std::to_string(MAX_NESTING));
    }
    if (!m.is_object()) {
        throw PrefabFieldError("a modifier must be an object");
    }
    const Json* kindNode = FindMember(m, "modifier");
    if (kindNode == nullptr || !kindNode->is_string()) {
        throw PrefabFieldError("a modifier needs a `modifier` name");
    }
    const std::string kind = kindNode->get<std::string>();
    try {
        if (kind == "DisableOnEnd") {
            F::CheckMembers(m, {"modifier"});
            return [] { return std::make_shared<M::DisableOnEnd>(); };
        }
        if (kind == "DisplayState") {
            F::CheckMembers(m, {"modifier", "show", "from_alpha", "alpha_change"});
            const bool show = F::Bool(m, "show", true);
            // The defaults follow `show`: showing starts at alpha 0 and changes by +1, hiding
            // starts at 1 and changes by -1. Either value can still be given on its own.
            const float from = F::Float(m, "from_alpha", show ? 0.0f : 1.0f);
            const float change = F::Float(m, "alpha_change", show ? 1.0f : -1.0f);
            return [=] { return std::make_shared<M::DisplayState>(show, from, change); };
        }
        if (kind == "FadingAnimation") {
            F::CheckMembers(m, {"modifier", "other"});
            ModifierMaker inner = ReadInner(m, depth);
            // The inner maker is called inside the outer one, so each wrapper gets an inner
            // modifier of its own rather than sharing one between objects.
            return [inner] { return std::make_shared<M::FadingAnimation>(inner()); };
        }
        if (kind == "LayoutGroupSpacing") {
            F::CheckMembers(m, {"modifier", "from", "to"});
            const float from = F::Float(m, "from", 0);
            const float to = F::Float(m, "to", 0);
            return [=] { return std::make_shared<M::LayoutGroupSpacing>(from, to); };
        }
        if (kind == "LinearScale") {
            F::CheckMembers(m, {"modifier", "lossy_scale_start", "lossy_scale_end"});
            const Vec3 start = F::Vector3(m, "lossy_scale_start", Vec3{1, 1, 1});
            const Vec3 end = F::Vector3(m, "lossy_scale_end", Vec3{1, 1, 1});
            return [=] { return std::make_shared<M::LinearScale>(start, end); };
        }
        if (kind == "PlayTime" || kind == "SkipTime") {
            const bool play = kind == "PlayTime";
            // The two kinds differ in the name and default of their time field, 1 for PlayTime and
            // 0 for SkipTime. Only the field belonging to the kind is listed, so the other one's
            // name is not among the allowed members.
            F::CheckMembers(m, {"modifier", "other", play ? "play_time" : "skip_time"});
            ModifierMaker inner = ReadInner(m, depth);
            const float time = F::Float(m, play ? "play_time" : "skip_time", play ? 1.0f : 0.0f);
            if (play) {
                return [=] { return std::make_shared<M::PlayTime>(inner(), time); };
            }
            return [=] { return std::make_shared<M::SkipTime>(inner(), time); };
        }
        if (kind == "RTAnchorOffset") {
            F::CheckMembers(m, {"modifier", "from_anchor_min", "from_anchor_max", "to_anchor_min", "to_anchor_max"});
            const Vec2 a = F::Vector2(m, "from_anchor_min", {});
            const Vec2 b = F::Vector2(m, "from_anchor_max", {});
            const Vec2 c = F::Vector2(m, "to_anchor_min", {});
            const Vec2 d = F::Vector2(m, "to_anchor_max", {});
            // The order is from-min, from-max, to-min, to-max, each as x then y; corners left out
            // are zero.
            return [=] { return std::make_shared<M::RTAnchorOffset>(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y); };
        }
        if (kind == "RTPivotOffset" || kind == "RTPosition") {
            F::CheckMembers(m, {"modifier", "from", "to"});
            const Vec2 from = F::Vector2(m, "from", {});
            const Vec2 to = F::Vector2(m, "to", {});
            if (kind == "RTPivotOffset") {
                return [=] { return std::make_shared<M::RTPivotOffset>(from.x, from.y, to.x, to.y); };
            }
            return [=] { return std::make_shared<M::RTPosition>(from.x, from.y, to.x, to.y); };
        }
        if (kind == "Scaling") {
            F::CheckMembers(m, {"modifier", "from_scale", "to_scale"});
            const Vec3 from = F::Vector3(m, "from_scale", Vec3{1, 1, 1});
            const Vec3 to = F::Vector3(m, "to_scale", Vec3{1, 1, 1});
            return [=] { return std::make_shared<M::Scaling>(from.x, from.y, from.z, to.x, to.y, to.z); };
        }
        if (kind == "Shake") {
            F::CheckMembers(m, {"modifier", "amplitude", "swings", "damping"});
            const Vec2 amplitude = F::Vector2(m, "amplitude", {18, 6});
            const float swings = F::Float(m, "swings", 5);
            const float damping = F::Float(m, "damping", 4);
            return [=] { return std::make_shared<M::Shake>(amplitude, swings, damping); };
        }
        if (kind == "WaveMotion") {
            F::CheckMembers(m, {"modifier", "start_pos", "end_pos", "is_random_velocity"});
            const Vec3 start = F::Vector3(m, "start_pos", {});
            const Vec3 end = F::Vector3(m, "end_pos", {});
            const bool random = F::Bool(m, "is_random_velocity", false);
            return [=] { return std::make_shared<M::WaveMotion>(start, end, random); };
        }
    } catch (const PrefabFieldError& e) {
        // Each level adds its own kind, so a bad field in a Shake inside a FadingAnimation reads
        // "FadingAnimation: Shake: ..." and leads to the place in the nesting.
        throw PrefabFieldError(kind + ": " + e.what());
    }
    // Reached only when no branch above returned. It lies outside the try, so the unknown name is
    // not also put in front as a prefix.
    throw PrefabFieldError("unknown modifier `" + kind + "`");
}

// A state as read from the JSON. It holds makers instead of modifiers, so one description can
// serve many built objects.
struct StateSpec {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::vector<ModifierMaker> clip;
};

StateSpec ReadState(const Json& s) {
    if (!s.is_object()) {
        throw PrefabFieldError("a state must be an object");
    }
    StateSpec state;
    // Read before the try because the handler below puts the name into its message; an error about
    // the name itself therefore goes up without that prefix.
    state.name = F::RequiredString(s, "name");
    try {
        F::CheckMembers(s, {"name", "length", "loop", "speed", "clip"});
        state.length = F::Float(s, "length", 1);
        if (state.length <= 0) {
            throw PrefabFieldError("`length` must be above 0");
        }
        state.loop = F::Bool(s, "loop", false);
        state.speed = F::Float(s, "speed", 1);
        // The clip may be left out: the state then has no makers and is built with an empty
        // ModifierClip, lasting its length without changing anything.
        if (const Json* clip = FindMember(s, "clip")) {
            if (!clip->is_array()) {
                throw PrefabFieldError("`clip` must be a list of modifiers");
            }
            for (const Json& m : *clip) {
                state.clip.push_back(ReadModifier(m, 0));
            }
        }
    } catch (const PrefabFieldError& e) {
        throw PrefabFieldError("state `" + state.name + "`: " + e.what());
    }
    return state;
}

Engine::ComponentBuild ReadAnimator(const Json& c, const Engine::PrefabReadContext&) {
    F::CheckMembers(c, {"states"});
    const Json* states = FindMember(c, "states");
    if (states == nullptr || !states->is_array() || states->empty()) {
        throw PrefabFieldError("`states` must be a non-empty list");
    }
    // Shared, so copies of the returned build function use one parsed list, which lives as long as
    // any of them does.
    auto specs = std::make_shared<std::vector<StateSpec>>();
    for (const Json& s : *states) {
        specs->push_back(ReadState(s));
        // Compares the state just read with those before it, so the second of two equal names is
        // the one that throws. Writing i + 1 < size leaves out the new state itself, and the first
        // state is compared with nothing.
        for (size_t i = 0; i + 1 < specs->size(); ++i) {
            if ((*specs)[i].name == specs->back().name) {
                throw PrefabFieldError("two states named `" + specs->back().name + "`");
            }
        }
    }
    // Runs once for each built object. The specs are only read here, while the controller, the
    // clips and the modifiers are new each time, because ModifierClip::Init binds its modifiers to
    // a single object.
    return [specs](Engine::SceneObject& object, const Engine::PrefabPictures&) {
        auto controller = std::make_shared<Engine::AnimatorController>();
        for (const StateSpec& stateSpec : *specs) {
            Engine::AnimatorState& state = controller->AddState(stateSpec.name, stateSpec.length, stateSpec.loop);
            state.speed = stateSpec.speed;
            ModifierList modifiers;
            for (const ModifierMaker& make : stateSpec.clip) {
                modifiers.push_back(make());
            }
            state.clip = std::make_shared<ModifierClip>(std::move(modifiers));
        }
        // The controller is handed over last, when its states are complete.
        object.AddComponent<Engine::Animator>().SetController(std::move(controller));
    };
}

}  // namespace

void RegisterAnimatorReader(Engine::PrefabRegistry& registry) {
    registry.Register("Animator", ReadAnimator);
}

}  // namespace folio::Animation
