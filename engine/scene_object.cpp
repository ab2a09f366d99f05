/*
 * Keeps the scene tree: each object is owned by one list, its parent's children_ or, for a root,
 * the scene's roots_, and SiblingList() picks which. Activity is cached per node in
 * activeInHierarchy_, and RefreshHierarchy() pushes it down when a flag, a parent or the teardown
 * state changes. Destroy() only queues the object with the world. Teardown itself needs
 * DisableForDestroy() first, then NotifyDestroy(), and only then may the owner free the memory.
 */
#include "engine/scene_object.h"

#include <algorithm>

#include "core/log.h"
#include "engine/canvas_group.h"
#include "engine/graphic.h"
#include "engine/layout_element.h"
#include "engine/safe_call.h"
#include "engine/scene.h"
#include "engine/scroll_rect.h"
#include "engine/world.h"

namespace folio::Engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)), rect_(*this) {}

SceneObject::~SceneObject() {
    // Children first, then this object's components (the reverse of the order they came in).
    children_.clear();
    // Popped one at a time because clearing a vector promises no order of destruction.
    while (!components_.empty()) {
        components_.pop_back();
    }
}

SceneObject& SceneObject::CreateChild(std::string name) {
    auto child = std::make_unique<SceneObject>(*world_, *scene_, std::move(name));
    SceneObject& created = *child;
    child->parent_ = this;
    // Copied without a refresh: the new child is active itself and has no components to tell yet.
    child->activeInHierarchy_ = activeInHierarchy_;
    children_.push_back(std::move(child));
    return created;
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.object_ = this;
    // The cast is done once here and kept, so ForEachLayoutElement() needs no cast on each walk.
    added.layoutRole_ = dynamic_cast<ILayoutElement*>(&added);
    if (added.layoutRole_ != nullptr) {
        roles_ |= HAS_LAYOUT_ELEMENT;
    }
    if (dynamic_cast<LayoutElement*>(&added) != nullptr) {
        roles_ |= HAS_LAYOUT_OVERRIDE;
    }
    if (dynamic_cast<CanvasGroup*>(&added) != nullptr) {
        roles_ |= HAS_CANVAS_GROUP;
    }
    if (dynamic_cast<Graphic*>(&added) != nullptr) {
        roles_ |= HAS_GRAPHIC;
    }
    if (dynamic_cast<ScrollRect*>(&added) != nullptr) {
        roles_ |= HAS_SCROLL_VIEW;
    }
    // Stored before Awake() so that Awake() can already find the component through its object. The
    // reference stays good if Awake() adds more components, as a growing vector moves only the
    // owning pointers.
    components_.push_back(std::move(component));
    added.awoken_ = true;
    SafeCall([&added] { added.Awake(); });
    added.RefreshActive();
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
}

void SceneObject::RefreshHierarchy(bool parentActive) {
    const bool active = parentActive && activeSelf_ && !tornDown_;
    // With the same result here, nothing below can change, so the walk ends. For example,
    // SetActive(true) under an inactive parent sets activeSelf_, but active stays false and no
    // component is told.
    if (active == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = active;
    // Index loops and the current flag (not `active`): a callback may add components or
    // children, or flip this object again.
    for (size_t i = 0; i < components_.size(); ++i) {
        components_[i]->RefreshActive();
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->RefreshHierarchy(activeInHierarchy_);
    }
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() {
    return parent_ != nullptr ? parent_->children_ : scene_->roots_;
}

const std::vector<std::unique_ptr<SceneObject>>& SceneObject::SiblingList() const {
    return parent_ != nullptr ? parent_->children_ : scene_->roots_;
}

std::unique_ptr<SceneObject> SceneObject::Detach() {
    // The list is chosen from parent_ and scene_, so both must still hold their old values when
    // this runs.
    auto& list = SiblingList();
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership leaves the slot before the erase, which would otherwise destroy the object.
    std::unique_ptr<SceneObject> owned = std::move(*it);
    list.erase(it);
    return owned;
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

bool SceneObject::SetParent(SceneObject* parent) {
    if (parent == parent_) {
        return true;
    }
    // A move under its own subtree would make a cycle of owners cut off from the scene. The parent
    // == this test is separate because IsDescendantOf() starts at the parent and does not count
    // the object itself.
    if (parent != nullptr && (parent == this || parent->IsDescendantOf(*this) || parent->world_ != world_)) {
        Log::Error("SceneObject::SetParent: '" + name_ + "' cannot move under '" + parent->name_ + "'");
        return false;
    }
    // A torn-down object is on its way to being freed, so nothing may leave or join it.
    if (tornDown_ || (parent != nullptr && parent->tornDown_)) {
        return false;
    }
    std::unique_ptr<SceneObject> owned = Detach();
    parent_ = parent;
    if (parent != nullptr && parent->scene_ != scene_) {
        // The whole subtree changes scene.
        std::vector<SceneObject*> stack{this};
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            o->scene_ = parent->scene_;
            for (auto& c : o->children_) {
                stack.push_back(c.get());
            }
        }
    }
    // parent_ is already the new one, so this is the destination list. With a null parent it is
    // the roots of the scene the object was in.
    SiblingList().push_back(std::move(owned));
    RefreshHierarchy(parent_ == nullptr || parent_->activeInHierarchy_);
    return true;
}

size_t SceneObject::siblingIndex() const {
    const auto& list = SiblingList();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void SceneObject::SetSiblingIndex(size_t index) {
    auto& list = SiblingList();
    const size_t from = siblingIndex();
    // The list holds at least this object, so size() - 1 cannot wrap, and an index past the end
    // means last.
    const size_t to = std::min(index, list.size() - 1);
    // Rotating only the span between the two places keeps the order of the others. In A B C D,
    // moving A to 2 gives B C A D, and moving D to 1 gives A D B C.
    if (from < to) {
        std::rotate(list.begin() + static_cast<ptrdiff_t>(from), list.begin() + static_cast<ptrdiff_t>(from) + 1,
                    list.begin() + static_cast<ptrdiff_t>(to) + 1);
    } else if (to < from) {
        std::rotate(list.begin() + static_cast<ptrdiff_t>(to), list.begin() + static_cast<ptrdiff_t>(from),
                    list.begin() + static_cast<ptrdiff_t>(from) + 1);
    }
}

void SceneObject::SetAsLastSibling() { SetSiblingIndex(SiblingList().size() - 1); }
void SceneObject::SetAsFirstSibling() { SetSiblingIndex(0); }

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

int SceneObject::depth() const {
    int d = 0;
    for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
        ++d;
    }
    return d;
}

void SceneObject::Destroy() {
    // A second request is dropped, so the object is queued only once.
    if (destroyPending_ || tornDown_) {
        return;
    }
    destroyPending_ = true;
    world_->QueueDestroy(*this);
}

void SceneObject::DisableForDestroy() {
    std::vector<SceneObject*> stack{this};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // Every node is marked before the first callback runs. An OnDisable that calls
        // SetActive(true) or SetParent() then cannot bring part of the subtree back.
        o->tornDown_ = true;
        o->destroyPending_ = true;
        for (auto& c : o->children_) {
            stack.push_back(c.get());
        }
    }
    // With every node torn down the whole subtree leaves the hierarchy: OnDisable runs, top
    // down, for every component that was enabled.
    RefreshHierarchy(false);
}

void SceneObject::NotifyDestroy() {
    for (size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        // Routines are stopped before OnDestroy(), while the component is still intact.
        world_->routines().StopAll(&c);
        SafeCall([&c] { c.OnDestroy(); });
        c.alive_.reset();
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        children_[i]->NotifyDestroy();
    }
    // Expires the tokens given out by LivenessToken() once the subtree has been notified, though
    // the memory itself is freed later by the owner.
    alive_.reset();
}

}  // namespace folio::Engine
