/*
 * Turns prefab JSON into a tree of nodes and builds scene objects from it. Parse walks the JSON
 * with NodeReader, which checks each node and asks the registry for a reader per component; a
 * reader checks its values at once and returns a function that adds the component later.
 * Instantiate makes the root object, and Finish runs those functions over the whole tree, so one
 * parsed prefab can be built many times. Field errors pick up their place on the way out and leave
 * as PrefabError.
 */
#include "engine/prefab.h"

#include <algorithm>
#include <set>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/prefab_fields.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace folio::Engine {

namespace {

// Deeper trees are refused: no figure or effect needs them, and building recurses.
constexpr int MAX_DEPTH = 32;

namespace F = PrefabFields;

// Reads one prefab: the picture set fills up over the whole tree. The registry and the picture
// check are held by reference and must outlive the reader, as the arguments of Parse do.
class NodeReader {
public:
    NodeReader(const PrefabRegistry& registry, const PictureExists& exists) : registry_(registry), exists_(exists) {}

    PrefabNode Read(const Json& json, const std::string& parentPath, int depth) {
        if (!json.is_object()) {
            throw PrefabFieldError((parentPath.empty() ? std::string("the file") : "a child of `" + parentPath + "`") +
                                   " must be a JSON object");
        }
        PrefabNode node;
        // Read before the `try`, because the path in later errors needs the name; a missing name
        // is reported against the parent instead.
        node.name = NodeName(json, parentPath);
        const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
        try {
            // The root has depth 0, so a node at depth 32 is still read and one at 33 is refused,
            // which also bounds the recursion here and in Build.
            if (depth > MAX_DEPTH) {
                throw PrefabFieldError("nested deeper than " + std::to_string(MAX_DEPTH) + " levels");
            }
            F::CheckMembers(json, {"name", "active", "rect", "components", "children"});
            node.active = F::Bool(json, "active", true);
            if (const Json* rect = FindMember(json, "rect")) {
                ReadRect(*rect, node);
            }
            ReadComponents(json, node);
        } catch (const PrefabFieldError& e) {
            throw PrefabFieldError("node `" + path + "`: " + e.what());
        }
        // Stays outside the `try` above, so a child's error carries its own full path once and is
        // not wrapped again by each ancestor.
        if (const Json* children = FindMember(json, "children")) {
            if (!children->is_array()) {
                throw PrefabFieldError("node `" + path + "`: `children` must be an array");
            }
            for (const Json& child : *children) {
                node.children.push_back(Read(child, path, depth + 1));
            }
        }
        return node;
    }

    // Call after Read. The set makes the list sorted and free of duplicates, however many
    // components share a picture.
    std::vector<std::string> TakePictures() { return {pictures_.begin(), pictures_.end()}; }

private:
    static std::string NodeName(const Json& json, const std::string& parentPath) {
        const Json* name = FindMember(json, "name");
        if (name == nullptr || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            throw PrefabFieldError((parentPath.empty() ? std::string("the root node") : "a child of `" + parentPath + "`") +
                                   " needs a `name` string");
        }
        return name->get<std::string>();
    }

    static void ReadRect(const Json& rect, PrefabNode& node) {
        if (!rect.is_object()) {
            throw PrefabFieldError("`rect` must be an object");
        }
        try {
            F::CheckMembers(rect, {"anchor_min", "anchor_max", "pivot", "position", "size", "scale"});
            // The node's current value is passed as the fallback, so a key left out of `rect`
            // keeps the default of PrefabNode.
            node.anchorMin = F::Vector2(rect, "anchor_min", node.anchorMin);
            node.anchorMax = F::Vector2(rect, "anchor_max", node.anchorMax);
            node.pivot = F::Vector2(rect, "pivot", node.pivot);
            node.position = F::Vector2(rect, "position", node.position);
            node.size = F::Vector2(rect, "size", node.size);
            node.scale = F::Vector3(rect, "scale", node.scale);
        } catch (const PrefabFieldError& e) {
            throw PrefabFieldError(std::string("rect: ") + e.what());
        }
    }

    void ReadComponents(const Json& json, PrefabNode& node) {
        const Json* components = FindMember(json, "components");
        if (components == nullptr) {
            return;
        }
        if (!components->is_array()) {
            throw PrefabFieldError("`components` must be an array");
        }
        // Component readers report the pictures they need through this callback. It captures the
        // reader, so it may be called only while the prefab is being read, not from a returned
        // build function.
        PrefabReadContext context{json, [this](const std::string& path) { UsePicture(path); }};
        for (const Json& component : *components) {
            const Json* type = FindMember(component, "type");
            if (!component.is_object() || type == nullptr || !type->is_string()) {
                throw PrefabFieldError("a component needs a `type` string");
            }
            const std::string& typeName = type->get_ref<const std::string&>();
            const ComponentReader* reader = registry_.Find(typeName);
            if (reader == nullptr) {
                throw PrefabFieldError("unknown component `" + typeName + "`");
            }
            try {
                // Build functions are stored in file order, which is the order Build adds the
                // components in.
                node.components.push_back((*reader)(component, context));
            } catch (const PrefabFieldError& e) {
                // Each level adds its own part, giving for example "Prefab `fog`: node
                // `root/cloud`: Image: missing picture `a.png`".
                throw PrefabFieldError(typeName + ": " + e.what());
            }
        }
    }

    void UsePicture(const std::string& path) {
        // Without a check function a picture is accepted unseen but still listed, and a missing
        // one then shows up only when the image is built.
        if (exists_ && !exists_(path)) {
            throw PrefabFieldError("missing picture `" + path + "`");
        }
        pictures_.insert(path);
    }

    const PrefabRegistry& registry_;
    const PictureExists& exists_;
    std::set<std::string> pictures_;
};

// Children first, so that a component may look up the children it refers to.
void Build(const PrefabNode& node, SceneObject& made, const PrefabPictures& pictures) {
    // Recursive, parents before children for the rectangle and children before parents for the
    // components. Exceptions from a component pass straight up to Finish, which owns the cleanup.
    RectTransform& rt = made.rectTransform();
    rt.SetAnchors(node.anchorMin, node.anchorMax);
    rt.SetPivot(node.pivot);
    rt.SetAnchoredPosition(node.position);
    rt.SetSizeDelta(node.size);
    rt.SetLocalScale(node.scale);
    for (const PrefabNode& child : node.children) {
        SceneObject& c = made.CreateChild(child.name);
        c.SetActive(child.active);
        Build(child, c, pictures);
    }
    for (const ComponentBuild& component : node.components) {
        component(made, pictures);
    }
}

// Everything is read and checked now, and the returned function holds copies because it outlives
// the JSON. Without a `picture` key the image gets its colour and no sprite.
ComponentBuild ReadImage(const Json& c, const PrefabReadContext& context) {
    F::CheckMembers(c, {"picture", "color", "preserve_aspect"});
    auto picture = F::String(c, "picture");
    if (picture) {
        context.usePicture(*picture);
    }
    const Color color = F::HexColor(c, "color", Color{});
    const bool preserveAspect = F::Bool(c, "preserve_aspect", false);
    return [picture, color, preserveAspect](SceneObject& object, const PrefabPictures& pictures) {
        auto& image = object.AddComponent<Image>();
        image.color = color;
        image.preserveAspect = preserveAspect;
        if (picture) {
            // An empty lookup function counts as a missing picture, so a prefab that names one
            // cannot be built without a lookup.
            image.sprite = pictures ? pictures(*picture) : nullptr;
            if (!image.sprite) {
                throw PrefabFieldError("missing picture `" + *picture + "`");
            }
        }
    };
}

// Keys left out fall back to full alpha, interactable and blocking raycasts, the values passed
// here.
ComponentBuild ReadCanvasGroup(const Json& c, const PrefabReadContext&) {
    F::CheckMembers(c, {"alpha", "interactable", "blocks_raycasts"});
    const float alpha = F::Float(c, "alpha", 1);
    const bool interactable = F::Bool(c, "interactable", true);
    const bool blocks = F::Bool(c, "blocks_raycasts", true);
    return [alpha, interactable, blocks](SceneObject& object, const PrefabPictures&) {
        auto& group = object.AddComponent<CanvasGroup>();
        group.SetAlpha(alpha);
        group.SetInteractable(interactable);
        group.SetBlocksRaycasts(blocks);
    };
}

}  // namespace

// Registering a type again replaces its earlier reader.
void PrefabRegistry::Register(std::string type, ComponentReader reader) {
    readers_[std::move(type)] = std::move(reader);
}

// Returns null for an unknown type, which ReadComponents reports as an error. The pointer refers
// to the registry's own entry, so it must not outlive the registry.
const ComponentReader* PrefabRegistry::Find(std::string_view type) const {
    auto it = readers_.find(type);
    return it == readers_.end() ? nullptr : &it->second;
}

void RegisterEngineComponentReaders(PrefabRegistry& registry) {
    registry.Register("Image", ReadImage);
    registry.Register("CanvasGroup", ReadCanvasGroup);
}

Prefab Prefab::Parse(std::string_view name, std::string_view jsonText, const PrefabRegistry& registry,
                     const PictureExists& pictureExists) {
    const std::string prefix = "Prefab `" + std::string(name) + "`: ";
    // The last argument turns parse exceptions off: bad text comes back as a discarded value,
    // tested next.
    Json json = Json::parse(jsonText, nullptr, false);
    if (json.is_discarded()) {
        throw PrefabError(prefix + "not valid JSON");
    }
    Prefab prefab;
    prefab.name_ = std::string(name);
    try {
        NodeReader reader(registry, pictureExists);
        // The empty parent path marks the root, both for the error texts and for the start of the
        // node paths.
        prefab.root_ = reader.Read(json, "", 0);
        prefab.pictures_ = reader.TakePictures();
    } catch (const PrefabFieldError& e) {
        throw PrefabError(prefix + e.what());
    }
    return prefab;
}

SceneObject& Prefab::Instantiate(Scene& scene, const PrefabPictures& pictures) const {
    SceneObject& made = scene.CreateObject(root_.name);
    return Finish(made, pictures);
}

SceneObject& Prefab::Instantiate(SceneObject& parent, const PrefabPictures& pictures) const {
    SceneObject& made = parent.CreateChild(root_.name);
    return Finish(made, pictures);
}

SceneObject& Prefab::Finish(SceneObject& made, const PrefabPictures& pictures) const {
    // The root stays inactive while the tree is put together; its own `active` value is applied
    // last, once each component has been added and set.
    made.SetActive(false);
    try {
        Build(root_, made, pictures);
    } catch (const std::exception& e) {
        // Catches any standard exception, not just field errors, so a failed build removes the
        // half-made tree and the caller sees a PrefabError.
        made.Destroy();
        throw PrefabError("Prefab `" + name_ + "`: " + e.what());
    }
    made.SetActive(root_.active);
    return made;
}

// Runs Parse and drops the result, so it covers what reading can find; no object is made and no
// picture is fetched. The text returned is the full message, with the prefab's name.
std::optional<std::string> ValidatePrefab(std::string_view name, std::string_view jsonText,
                                          const PrefabRegistry& registry, const PictureExists& pictureExists) {
    try {
        Prefab::Parse(name, jsonText, registry, pictureExists);
        return std::nullopt;
    } catch (const PrefabError& e) {
        return std::string(e.what());
    }
}

}  // namespace folio::Engine
