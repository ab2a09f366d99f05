#pragma once
// The reader scene's background over the real resource container and an in-memory pack: the
// holder, slots, effect holders and music sources as the reader scene builds them, and a way
// to run the components' routines to their end.

#include <memory>
#include <string>

#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/background_scene.h"
#include "reader_ui/novel_back_effect.h"
#include "reader_ui/novel_back_ui.h"
#include "reader_ui/sound_transition.h"
#include "tests/reader_ui/prefab_catalog.h"
#include "ui/build.h"

namespace folio::testing {

// Runs a routine and notes when it has ended.
inline Engine::Routine Noting(Engine::Routine routine, std::shared_ptr<bool> ended) {
    co_await std::move(routine);
    *ended = true;
}

// A picture of the size given, known by name only (nothing draws it).
inline std::shared_ptr<const Engine::Sprite> NamedSprite(const std::string& name, float width = 960,
                                                         float height = 1280) {
    auto sprite = std::make_shared<Engine::Sprite>();
    sprite->name = name;
    sprite->size = {width, height};
    return sprite;
}

// A frame loop and a 720 x 1280 root without a window.
struct HeadlessCanvas {
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
    Engine::SceneObject& root = [this]() -> Engine::SceneObject& {
        Engine::SceneObject& r = scene.CreateObject("Canvas");
        r.rectTransform().SetSizeDelta({720, 1280});
        return r;
    }();
};

struct BackgroundScene {
    static constexpr float DT = 0.05f;

    // The pack outlives the scene, whose container holds on to it.
    BackgroundScene(PrefabCatalog& pack, Engine::FrameLoop& frames, Engine::SceneObject& canvas)
        : catalog(pack), loop(frames), root(canvas) {}

    // Collects the pack's locations (call once everything is added) and builds the background.
    void Build(const Reader::UI::BackgroundServices& more = {}) {
        container.Collect(catalog.locations);
        Reader::UI::BackgroundServices services = more;
        services.resources = &container;
        parts = Reader::UI::BuildBackground(layer, services);
        Tick();
    }
    void Tick(int frames = 1, float dt = DT) {
        for (int i = 0; i < frames; ++i) {
            loop.Tick(dt);
        }
    }
    // Runs the routine on the background's holder until it ends (false when it never does).
    bool Run(Engine::Routine routine) {
        auto ended = std::make_shared<bool>(false);
        parts.holder->GetComponent<Reader::UI::NovelBackUI>()->StartRoutine(Noting(std::move(routine), ended));
        for (int i = 0; i < 200 && !*ended; ++i) {
            Tick();
        }
        return *ended;
    }
    // What a page asks of the background: its picture and effect, then its animation; true
    // once the animation has ended.
    bool Page(const std::string& picture, const std::string& effect, const std::string& animation) {
        Reader::UI::NovelBackUI& back = *parts.backUI;
        if (!picture.empty() && !back.IsCurrentImage(picture) && !Run(back.LoadImage(picture))) {
            return false;
        }
        if (!effect.empty() && !parts.backEffect->IsCurrentEffect(effect) && !Run(parts.backEffect->LoadEffect(effect))) {
            return false;
        }
        if (back.isLoading()) {
            back.ShowImage();
        }
        if (parts.backEffect->isLoading()) {
            parts.backEffect->ShowEffect();
        }
        auto ended = std::make_shared<bool>(false);
        if (back.IsCurrentAnimation(animation)) {
            *ended = true;
        } else {
            back.Play(animation, [ended] { *ended = true; });
        }
        for (int i = 0; i < 200 && !*ended; ++i) {
            Tick();
        }
        back.UnloadPrev();
        parts.backEffect->UnloadPrev();
        return *ended;
    }

    PrefabCatalog& catalog;
    Engine::FrameLoop& loop;
    Engine::SceneObject& root;
    CollectedContainer& container = root.AddComponent<CollectedContainer>(catalog);
    Engine::SceneObject& layer = UI::Build::Stretch(root, "Background");
    Reader::UI::BackgroundParts parts;
};

}  // namespace folio::testing
