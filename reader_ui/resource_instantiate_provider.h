#pragma once
// What builds scene objects by key for the reader's windows: the chapter's resource container
// for plain keys, and the character loader, which also assembles figures from parts.

#include <functional>
#include <string>
#include <string_view>

#include "engine/routine.h"

namespace folio::Engine {
class SceneObject;
}
namespace folio::Loading {
class ResourcesContainer;
}

namespace folio::Reader::UI {

class IResourceInstantiateProvider {
public:
    using Callback = std::function<void(Engine::SceneObject&)>;

    virtual ~IResourceInstantiateProvider() = default;
    virtual bool Contains(std::string_view key) const = 0;
    // A routine that builds an object for the key and hands it to `callback`; it calls back
    // only when the object was built.
    virtual Engine::Routine Instantiate(std::string key, Callback callback) = 0;
    // Releases an object this provider built; null is ignored.
    virtual void Unload(Engine::SceneObject* value) = 0;
};

// The resource container seen as a provider (it lives in the loading layer, below this one).
class ContainerInstantiateProvider final : public IResourceInstantiateProvider {
public:
    explicit ContainerInstantiateProvider(Loading::ResourcesContainer& resources) : resources_(&resources) {}
    bool Contains(std::string_view key) const override;
    Engine::Routine Instantiate(std::string key, Callback callback) override;
    void Unload(Engine::SceneObject* value) override;

private:
    Loading::ResourcesContainer* resources_;
};

}  // namespace folio::Reader::UI
