#pragma once
// The node of the scene tree: a name, an active flag, a RectTransform, components and
// ordered children. Children are drawn (and hit-tested) in order, so a later sibling is in
// front of an earlier one. Destroy() is deferred to the end of the frame; until then the object
// keeps working.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/rect_transform.h"

namespace folio::Engine {

class Scene;
class World;

class SceneObject {
public:
    SceneObject(World& world, Scene& scene, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    World& world() const { return *world_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    RectTransform& rectTransform() { return rect_; }
    const RectTransform& rectTransform() const { return rect_; }

    // Tree.
    SceneObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    SceneObject& GetChild(size_t index) const { return *children_[index]; }
    SceneObject& CreateChild(std::string name);
    // Moves this object (with its subtree) under `parent`, as its last child; null makes it a
    // root of its scene. Moving under its own subtree is refused.
    bool SetParent(SceneObject* parent);
    size_t siblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    SceneObject* FindChild(std::string_view name) const;
    // Depth in its tree: a root is 0.
    int depth() const;
    bool IsDescendantOf(const SceneObject& ancestor) const;

    // Components.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        Attach(std::move(component));
        return added;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* found = dynamic_cast<T*>(c.get())) {
                return found;
            }
        }
        return nullptr;
    }
    // This object's or the nearest ancestor's.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
            if (T* found = o->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }
    // This object's and its descendants' components of type T, depth first in drawing order;
    // the inactive parts of the tree too when asked.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) {
            return;
        }
        ForEachComponent<T>([&](T& c) { out.push_back(&c); });
        for (const auto& child : children_) {
            child->GetComponentsInChildren(out, includeInactive);
        }
    }
    template <class T, class F>
    void ForEachComponent(F&& f) const {
        for (size_t i = 0; i < components_.size(); ++i) {
            if (auto* c = dynamic_cast<T*>(components_[i].get())) {
                f(*c);
            }
        }
    }
    size_t componentCount() const { return components_.size(); }

    // Which of the kinds of component the engine looks for every frame the object holds (the
    // layout, hit-testing and control-group walks skip objects without them).
    enum Role : uint8_t {
        HAS_CANVAS_GROUP = 1,
        HAS_GRAPHIC = 2,
        HAS_LAYOUT_ELEMENT = 4,
        HAS_LAYOUT_OVERRIDE = 8,
        HAS_SCROLL_VIEW = 16
    };
    bool HasRole(Role role) const { return (roles_ & role) != 0; }
    // Calls f(ILayoutElement&, const Component&) for each component that is a layout element.
    template <class F>
    void ForEachLayoutElement(F&& f) const {
        if (!HasRole(HAS_LAYOUT_ELEMENT)) {
            return;
        }
        for (const auto& c : components_) {
            if (c->layoutRole_ != nullptr) {
                f(*c->layoutRole_, *c);
            }
        }
    }

    // Deferred to the end of the frame; destroying an object destroys its subtree.
    void Destroy();
    bool isDestroying() const { return destroyPending_; }

    std::weak_ptr<const void> LivenessToken() const { return alive_; }

private:
    friend class Scene;
    friend class World;
    void Attach(std::unique_ptr<Component> component);
    void RefreshHierarchy(bool parentActive);
    // Takes this object out of its parent's (or scene's) list and returns the owning pointer.
    std::unique_ptr<SceneObject> Detach();
    std::vector<std::unique_ptr<SceneObject>>& SiblingList();
    const std::vector<std::unique_ptr<SceneObject>>& SiblingList() const;
    // Teardown steps for destruction, on the whole subtree.
    void DisableForDestroy();
    void NotifyDestroy();

    World* world_;
    Scene* scene_;
    std::string name_;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform rect_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool tornDown_ = false;
    uint8_t roles_ = 0;
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
};

}  // namespace folio::Engine
