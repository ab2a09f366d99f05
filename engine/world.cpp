/*
 * Drives the live scenes through the phases of a frame and frees destroyed objects at its end.
 * Each ticking component remembers its slot in the per-phase lists, so leaving a list only blanks
 * an entry, and the gaps close when no walk is using the list. Destruction is queued and carried
 * out in FlushDestroyed, objects first and unloading scenes after them, so pointers held during
 * the earlier phases stay usable until then.
 */
#include "engine/world.h"

#include <algorithm>

#include "engine/frame_loop.h"
#include "engine/safe_call.h"
#include "engine/scene.h"
#include "engine/scene_object.h"

namespace folio::Engine {

World::World(FrameLoop& loop) : loop_(&loop) {
    routines_.SetFrameSource(&loop);
    hooks_.push_back(loop.AddHook(FramePhase::Components, [this](float dt) { RunUpdate(dt); }));
    hooks_.push_back(loop.AddHook(FramePhase::Routines, [this](float dt) { RunRoutines(dt); }));
    hooks_.push_back(loop.AddHook(FramePhase::Animation, [this](float dt) { RunAnimation(dt); }));
    hooks_.push_back(loop.AddHook(FramePhase::Layout, [this](float) { RunLayout(); }));
    hooks_.push_back(loop.AddEndOfFrameHook([this](float) { FlushDestroyed(); }));
}

World::~World() {
    // The hooks capture `this`, so none may outlive the world.
    for (folio::EventHandle hook : hooks_) {
        loop_->RemoveHook(hook);
    }
    // Member destruction would run in reverse order and free the tick lists before the scenes.
    // Emptying the scenes here keeps the lists and the routine runner alive while components are
    // being disabled.
    while (!scenes_.empty()) {
        scenes_.pop_back();
    }
    routines_.StopEverything();
}

float World::deltaTime() const { return loop_->deltaTime(); }
uint64_t World::frame() const { return loop_->frameCount(); }

Scene& World::CreateScene(std::string name) {
    auto scene = std::make_unique<Scene>(*this, std::move(name));
    Scene& made = *scene;
    // The counter is not reduced when scenes go, so load orders stay unique and settle ties within
    // a layer.
    made.loadOrder_ = ++scenesMade_;
    // With layers -1, 0, 0, 5 the first scene above 0 is at index 3, so the new one goes in there.
    const auto behind = std::find_if(scenes_.begin(), scenes_.end(),
                                     [](const std::unique_ptr<Scene>& s) { return s->drawLayer() > 0; });
    scenes_.insert(behind, std::move(scene));
    return made;
}

void World::SetDrawLayer(Scene& scene, int layer) {
    scene.drawLayer_ = layer;
    // std::sort does not keep equal elements in order, hence the explicit comparison of load
    // orders.
    std::sort(scenes_.begin(), scenes_.end(), [](const std::unique_ptr<Scene>& a, const std::unique_ptr<Scene>& b) {
        return a->drawLayer() != b->drawLayer() ? a->drawLayer() < b->drawLayer() : a->loadOrder_ < b->loadOrder_;
    });
}

void World::UnloadScene(Scene& scene) {
    // A repeated unload is ignored, so the roots are not destroyed twice.
    if (IsUnloading(scene)) {
        return;
    }
    unloading_.push_back(&scene);
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        scene.GetRoot(i).Destroy();
    }
}

bool World::IsUnloading(const Scene& scene) const {
    return std::find(unloading_.begin(), unloading_.end(), &scene) != unloading_.end();
}

// When names repeat, the match drawn furthest back wins. A scene on its way out is skipped, so its
// name can be reused at once.
Scene* World::FindScene(std::string_view name) const {
    for (const auto& scene : scenes_) {
        if (scene->name() == name && !IsUnloading(*scene)) {
            return scene.get();
        }
    }
    return nullptr;
}

void World::AddTicks(Component& component) {
    const Tick masks[3] = {Tick::Update, Tick::Animation, Tick::Layout};
    for (int list = 0; list < 3; ++list) {
        // A negative slot means "not in this list", which makes a second call harmless. The masks
        // stand in the same order as the list constants.
        if (HasTick(component.ticks_, masks[list]) && component.tickSlot_[list] < 0) {
            component.tickSlot_[list] = static_cast<int32_t>(lists_[list].items.size());
            lists_[list].items.push_back(&component);
        }
    }
}

void World::RemoveTicks(Component& component) {
    for (int list = 0; list < 3; ++list) {
        if (component.tickSlot_[list] >= 0) {
            // Blanking instead of erasing keeps every other slot number valid and lets a running
            // walk skip this component.
            lists_[list].items[static_cast<size_t>(component.tickSlot_[list])] = nullptr;
            lists_[list].hasHoles = true;
            component.tickSlot_[list] = -1;
            // The hole closes after the next walk of the list: unloading a big scene would
            // otherwise shift the whole list once per component.
        }
    }
}

void World::CompactList(int list) {
    TickList& l = lists_[list];
    if (l.walking > 0 || !l.hasHoles) {
        return;
    }
    // Survivors keep their order and get new slots: from [A, null, C], C moves from slot 2 to slot
    // 1.
    std::erase(l.items, nullptr);
    for (size_t i = 0; i < l.items.size(); ++i) {
        l.items[i]->tickSlot_[list] = static_cast<int32_t>(i);
    }
    l.hasHoles = false;
}

template <class F>
void World::Walk(int list, F&& call) {
    // The walk goes by index because a callback may append to the list and move its storage.
    // `walking` is a count, so with nested walks only the outermost one compacts.
    TickList& l = lists_[list];
    ++l.walking;
    // Components enabled during the walk start ticking next frame.
    const size_t count = l.items.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* c = l.items[i]) {
            SafeCall(call, *c);
        }
    }
    --l.walking;
    CompactList(list);
}

void World::RunUpdate(float dt) {
    Walk(UPDATE_LIST, [dt](Component& c) { c.Update(dt); });
}

void World::RunRoutines(float dt) { routines_.Step(loop_->frameCount(), loop_->preciseTime(), dt); }

void World::RunAnimation(float dt) {
    Walk(ANIMATION_LIST, [dt](Component& c) { c.AnimationUpdate(dt); });
}

void World::RunLayout() {
    // Parents lay out before their children, so a child's layout sees its final size.
    layoutOrder_.clear();
    // Sorting happens on a copy, since reordering the list itself would invalidate the stored
    // slots.
    for (Component* c : lists_[LAYOUT_LIST].items) {
        if (c != nullptr) {
            layoutOrder_.push_back(c);
        }
    }
    std::sort(layoutOrder_.begin(), layoutOrder_.end(), [](Component* a, Component* b) {
        const int da = a->sceneObject().depth();
        const int db = b->sceneObject().depth();
        return da != db ? da < db : a->tickSlot_[LAYOUT_LIST] < b->tickSlot_[LAYOUT_LIST];
    });
    for (Component* c : layoutOrder_) {
        // RemoveTicks blanks the list but not this copy, so a component disabled by an earlier
        // layout is caught here.
        if (c->isActiveAndEnabled()) {
            SafeCall([c] { c->LayoutUpdate(); });
        }
    }
    CompactList(LAYOUT_LIST);
}

void World::QueueDestroy(SceneObject& object) { pendingDestroy_.push_back(&object); }

void World::TearDown(SceneObject& object) {
    // Callbacks run while the object is still attached; only then is ownership taken from the tree
    // and the object freed.
    object.DisableForDestroy();
    object.NotifyDestroy();
    std::unique_ptr<SceneObject> owned = object.Detach();
    owned.reset();
}

void World::FlushDestroyed() {
    // Teardown callbacks may destroy further objects, so the queue is drained until it stays
    // empty.
    while (!pendingDestroy_.empty()) {
        destroyBatch_.swap(pendingDestroy_);
        // Only the topmost of each destroyed subtree is torn down; the rest goes with it.
        // Every pointer of the batch is alive here: nothing has been freed yet.
        std::erase_if(destroyBatch_, [](SceneObject* o) {
            // All ancestors are checked, not just the parent: if A and its grandchild C are
            // queued, C is dropped even when the object between them was not queued itself.
            for (SceneObject* p = o->parent(); p != nullptr; p = p->parent()) {
                if (p->isDestroying()) {
                    return true;
                }
            }
            return false;
        });
        // A teardown may free objects that a later entry of the batch names only if that
        // entry is inside the torn-down subtree, which the filter above excluded.
        for (SceneObject* object : destroyBatch_) {
            TearDown(*object);
        }
        destroyBatch_.clear();
    }
    if (!unloading_.empty()) {
        std::vector<const Scene*> done;
        // Emptied before the scenes are freed, so no stale address stays behind to make a later
        // scene look as if it were unloading.
        done.swap(unloading_);
        std::erase_if(scenes_, [&](const std::unique_ptr<Scene>& s) {
            return std::find(done.begin(), done.end(), s.get()) != done.end();
        });
    }
}

}  // namespace folio::Engine
