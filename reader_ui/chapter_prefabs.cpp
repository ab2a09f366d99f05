/*
 * Turns the JSON of figure components into functions that add and fill those components on a scene
 * object. Each reader works in two steps: it checks the fields at once and throws PrefabFieldError
 * for a bad value, then returns a function that holds copies of the values and no longer needs the
 * JSON. The readers are registered by component name together with those for engine, effect and
 * animator components, and the same registry serves both for reading prefabs and for checking
 * their text.
 */
#include "reader_ui/chapter_prefabs.h"

#include <memory>
#include <utility>
#include <vector>

#include "engine/effect_prefab.h"
#include "engine/prefab_fields.h"
#include "engine/scene_object.h"
#include "reader_ui/emotion_part.h"
#include "reader_ui/part_info.h"
#include "ui/prefab_animator.h"

namespace folio::Reader::UI {

namespace {

namespace F = Engine::PrefabFields;
using Engine::PrefabFieldError;

Engine::ComponentBuild ReadPartInfo(const Json& c, const Engine::PrefabReadContext&) {
    F::CheckMembers(c, {"offset", "image_size", "part_rect"});
    const int32_t offset = F::Int(c, "offset", 0);
    const Engine::Vec2 imageSize = F::Vector2(c, "image_size", {});
    const Engine::Rect partRect = F::Rectangle(c, "part_rect", {});
    // Zero is accepted, and is what a missing size gives; a negative width or height is refused.
    if (imageSize.x < 0 || imageSize.y < 0) {
        throw PrefabFieldError("`image_size` must not be negative");
    }
    // Values are captured by copy, so the function can run after the JSON is gone, and more than
    // once.
    return [=](Engine::SceneObject& object, const Engine::PrefabPictures&) {
        auto& info = object.AddComponent<PartInfo>();
        info.transformOffset = offset;
        info.imageSize = imageSize;
        info.partRect = partRect;
    };
}

// Looks at the node's direct children only and needs an exact name. A missing or wrongly typed
// list counts as no children, and a child without a text name is passed over.
bool HasChildNamed(const Json& node, const std::string& name) {
    const Json* children = FindMember(node, "children");
    if (children == nullptr || !children->is_array()) {
        return false;
    }
    for (const Json& child : *children) {
        const Json* n = FindMember(child, "name");
        if (n != nullptr && n->is_string() && n->get_ref<const std::string&>() == name) {
            return true;
        }
    }
    return false;
}

Engine::ComponentBuild ReadEmotionPart(const Json& c, const Engine::PrefabReadContext& context) {
    F::CheckMembers(c, {"default", "change_time", "emotions"});
    const std::string defaultEmotion = F::RequiredString(c, "default");
    const float changeTime = F::Float(c, "change_time", 0.2f);
    if (changeTime < 0) {
        throw PrefabFieldError("`change_time` must not be negative");
    }
    const Json* emotions = FindMember(c, "emotions");
    // An empty object is refused too, since no default emotion could be found in it.
    if (emotions == nullptr || !emotions->is_object() || emotions->empty()) {
        throw PrefabFieldError("`emotions` must be an object of emotion -> child name");
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [key, value] : emotions->items()) {
        // The type is tested first because reading a non-string as text would throw a different
        // error. Checking the child here reports a wrong name at read time, before any object is
        // built.
        if (!value.is_string() || !HasChildNamed(context.node, value.get<std::string>())) {
            throw PrefabFieldError("emotion `" + key + "` must name a child of the node");
        }
        pairs.emplace_back(key, value.get<std::string>());
    }
    bool hasDefault = false;
    // The default must be one of the keys: "calm" with only "joy" listed is refused.
    for (const auto& pair : pairs) {
        hasDefault = hasDefault || pair.first == defaultEmotion;
    }
    if (!hasDefault) {
        throw PrefabFieldError("default emotion `" + defaultEmotion + "` is not among `emotions`");
    }
    return [=](Engine::SceneObject& object, const Engine::PrefabPictures&) {
        auto& part = object.AddComponent<EmotionPart>();
        part.defaultEmotion = defaultEmotion;
        part.changeTime = changeTime;
        for (const auto& [key, child] : pairs) {
            // The child is looked up when the function runs, so the node's children must already
            // have been created on the object by then.
            part.emotions.push_back({key, object.FindChild(child)});
        }
    };
}

}  // namespace

// The names given here are the component names a prefab has to use; adding a figure component
// means adding its reader here.
void RegisterFigureComponentReaders(Engine::PrefabRegistry& registry) {
    registry.Register("PartInfo", ReadPartInfo);
    registry.Register("EmotionPart", ReadEmotionPart);
}

// A new registry is filled on each call and returned by value, so a caller with many prefabs can
// keep one and reuse it.
Engine::PrefabRegistry ChapterPrefabRegistry() {
    Engine::PrefabRegistry registry;
    Engine::RegisterEngineComponentReaders(registry);
    Engine::RegisterEffectComponentReaders(registry);
    Animation::RegisterAnimatorReader(registry);
    RegisterFigureComponentReaders(registry);
    return registry;
}

std::optional<std::string> ValidateChapterPrefab(std::string_view name, std::string_view jsonText,
                                                 const Engine::PictureExists& pictureExists) {
    // Checks with the full set of readers, so the field rules are the same ones that apply when a
    // prefab is built.
    return Engine::ValidatePrefab(name, jsonText, ChapterPrefabRegistry(), pictureExists);
}

}  // namespace folio::Reader::UI
