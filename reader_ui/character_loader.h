#pragma once
// Builds the figures of dialogue pages and selector pictures. A key is either a plain resource
// key, built by the chapter's resource container, or a parts spec ("anna: body, dress"), which
// the loader assembles: each part's resource ("anna_body_part", else the shared "body_part")
// is built, its PartInfo stacks it in ascending offset and places it where it was in the full
// character picture (the figure's bottom centre is the origin), and the figure is scaled to
// its parent's height. Assembled figures are kept until released through Unload, once.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "story/reader.h"
#include "reader_ui/resource_instantiate_provider.h"


namespace folio::Reader::UI {

class CharacterLoader final : public Engine::Component, public IResourceInstantiateProvider {
public:
    // One assembled figure.
    struct ObjectInfo {
        // An empty object named after the whole parts key.
        Engine::SceneObject* figure = nullptr;
        // Part resource names, in the key's order.
        std::vector<std::string> parts;
        // The part objects built, in build order.
        std::vector<Engine::SceneObject*> objects;
    };

    CharacterLoader() : Engine::Component(Engine::Tick::None) {}

    // Set in the scene. The reader is handed to the emotion parts of every figure built here.
    Loading::ResourcesContainer* resources = nullptr;
    ::folio::Reader::Reader* reader = nullptr;

    // A parts spec: true when every part resolves to one of its two resource names. Raises the
    // parts-format error for a parts key without parts.
    bool Contains(std::string_view pattern) const override;
    // Raises "[Table Error] Part '<part>_part' for '<key>' is not found" and "[Table Error]
    // Part `<name>` has no PartInfo component" (after releasing what it built) in the routine.
    Engine::Routine Instantiate(std::string pattern, Callback callback) override;
    // An assembled figure: forgets it, releases its parts and destroys it (again: nothing).
    // Anything else goes back to the container.
    void Unload(Engine::SceneObject* obj) override;

    const std::map<Engine::SceneObject*, ObjectInfo>& generated() const { return generated_; }

protected:
    void OnDestroy() override;

private:
    // The resource names of the key's parts, in order; raises for a part without either name.
    std::vector<std::string> ResolveParts(std::string_view pattern, std::string_view name,
                                          const std::vector<std::string>& parts) const;
    Engine::Routine BuildFigure(std::string pattern, std::vector<std::string> parts, Callback callback);
    void Release(Engine::SceneObject& figure);
    // Hands the reader to the figure's emotion parts.
    void Adopt(Engine::SceneObject& built);

    std::map<Engine::SceneObject*, ObjectInfo> generated_;
    // Whether the figures and parts in `generated_` still exist (a scene being torn down may
    // have freed them before the loader).
    std::map<Engine::SceneObject*, std::weak_ptr<const void>> held_;
    // Figures released already, so that a second release does nothing; an address leaves it
    // when the loader builds a new object there.
    std::map<Engine::SceneObject*, std::weak_ptr<const void>> released_;
};

}  // namespace folio::Reader::UI
