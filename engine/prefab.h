#pragma once
// Prefabs: scene-object templates written as JSON. One JSON object is one node:
//   {"name": ..., "active": bool, "rect": {anchor_min, anchor_max, pivot, position, size, scale},
//    "components": [{"type": T, ...}], "children": [node, ...]}
// Only "name" is required. Components are read by the reader registered for their type, so
// each layer registers its own (the engine: Image and CanvasGroup). Reading checks the whole
// file at once: an unknown member or component type, a bad value or a missing picture refuses
// it with PrefabError "Prefab `NAME`: ...". A parsed prefab builds any number of objects; a
// build that fails leaves nothing behind.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "engine/math.h"

namespace folio::Engine {

class Scene;
class SceneObject;
struct Sprite;

class PrefabError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised by component readers and field helpers for a bad value; the prefab reader adds the
// prefab's name and the node's path.
class PrefabFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a picture path (inside the prefab's own pack) exists. Unset: every path is accepted.
using PictureExists = std::function<bool(std::string_view path)>;
// The decoded picture of a path, for building; null when there is none.
using PrefabPictures = std::function<std::shared_ptr<const Sprite>(std::string_view path)>;

// What a reader sees while it reads one component.
struct PrefabReadContext {
    // The node the component belongs to (its "children" included).
    const Json& node;
    // Records a picture the component draws; raises PrefabFieldError when it does not exist.
    std::function<void(const std::string& path)> usePicture;
};

// Adds the component to an object being built. The node's children are already built.
using ComponentBuild = std::function<void(SceneObject& object, const PrefabPictures& pictures)>;
// Reads a component (the whole {"type": ...} object); raises PrefabFieldError when it is bad.
using ComponentReader = std::function<ComponentBuild(const Json& component, const PrefabReadContext& context)>;

class PrefabRegistry {
public:
    // Replaces an earlier reader of the same type.
    void Register(std::string type, ComponentReader reader);
    const ComponentReader* Find(std::string_view type) const;

private:
    std::map<std::string, ComponentReader, std::less<>> readers_;
};

// Registers the engine's own components: Image ("picture", "color", "preserve_aspect") and
// CanvasGroup ("alpha", "interactable", "blocks_raycasts").
void RegisterEngineComponentReaders(PrefabRegistry& registry);

struct PrefabNode {
    std::string name;
    bool active = true;
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 100};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentBuild> components;
    std::vector<PrefabNode> children;
};

class Prefab {
public:
    // `name` names the prefab in errors (its address or file). Raises PrefabError.
    static Prefab Parse(std::string_view name, std::string_view jsonText, const PrefabRegistry& registry,
                        const PictureExists& pictureExists = {});

    const std::string& name() const { return name_; }
    const PrefabNode& root() const { return root_; }
    // Every picture path the prefab draws, sorted, each once.
    const std::vector<std::string>& pictures() const { return pictures_; }

    // Builds a new root of `scene` (or the last child of `parent`). The tree is made inactive
    // and switched on as written once it is complete, so components are enabled on a whole
    // object. Raises PrefabError (and destroys what it made) when a picture is missing.
    SceneObject& Instantiate(Scene& scene, const PrefabPictures& pictures) const;
    SceneObject& Instantiate(SceneObject& parent, const PrefabPictures& pictures) const;

private:
    SceneObject& Finish(SceneObject& made, const PrefabPictures& pictures) const;

    std::string name_;
    PrefabNode root_;
    std::vector<std::string> pictures_;
};

// Checks a prefab without building anything: none when it reads, else the error message.
std::optional<std::string> ValidatePrefab(std::string_view name, std::string_view jsonText,
                                          const PrefabRegistry& registry, const PictureExists& pictureExists);

}  // namespace folio::Engine
