/*
 * Forwards the calls of the provider interface unchanged to a resource container, which is held by
 * plain pointer and not owned, so it must outlive this object.
 */
#include "reader_ui/resource_instantiate_provider.h"

#include <utility>

#include "loading/resources_container.h"

namespace folio::Reader::UI {

bool ContainerInstantiateProvider::Contains(std::string_view key) const { return resources_->Contains(key); }

Engine::Routine ContainerInstantiateProvider::Instantiate(std::string key, Callback callback) {
    return resources_->Instantiate(std::move(key), std::move(callback));
}

void ContainerInstantiateProvider::Unload(Engine::SceneObject* value) { resources_->Unload(value); }

}  // namespace folio::Reader::UI
