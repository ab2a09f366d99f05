#pragma once
// The resources container of the "Gameplay" scene, which also downloads a chapter's assets:
// the chapter's catalog, the packs of the novel's label, then the locations of the novel's
// label and of the shared label (in that order, so the novel's own assets win a key). A
// failed stage is tried again at once, without limit. Disabling it unloads everything.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "loading/resources_container.h"
#include "server/progress_handle.h"

namespace folio::Loading {

// The asset version and build target in a catalog's URL.
inline constexpr int ASSET_VERSION = 1;
inline constexpr std::string_view BUILD_TARGET = "Android";

// SERVER_URI / path / ASSET_VERSION / BUILD_TARGET / "catalog.json", backslashes turned into
// slashes.
std::string CatalogUrl(std::string_view serverUri, std::string_view path);

class ResourceLoader : public ResourcesContainer {
public:
    // The progress of one download. Each stage fills its share of the bar: the catalog
    // 0 to 0.2, the packs 0.2 to 0.8, the novel's locations 0.8 to 0.9, the shared ones 0.9 to 1.
    class LoadProgress final : public Server::IProgressHandle {
    public:
        bool isDone() const override { return done; }
        float progress() const override { return std::min(1.0f, baseValue + stageProgress * partMult); }

        bool done = false;
        // The current stage's progress, 0 to 1; it never falls within a stage.
        float stageProgress = 0;
        float baseValue = 0;
        float partMult = 0;
    };

    ResourceLoader(Platform::IAssetCatalog& catalog, std::string serverUri)
        : ResourcesContainer(catalog), serverUri_(std::move(serverUri)) {}

    // Starts the download routine on this component and returns its progress at once.
    std::shared_ptr<LoadProgress> DownloadResources(std::string path, std::string label, std::string globalLabel);

protected:
    void OnDisable() override { UnloadAll(); }

private:
    Engine::Routine Download(std::shared_ptr<LoadProgress> progress, std::string url, std::string label,
                             std::string globalLabel);

    std::string serverUri_;
};

}  // namespace folio::Loading
