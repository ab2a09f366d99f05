/*
 * Builds a catalog's URL and downloads a chapter's assets in one coroutine that reports through a
 * shared LoadProgress. For each stage StartStage sets its share of the bar, then a loop issues the
 * operation, follows it with Track and repeats it until it succeeds. DownloadResources returns
 * while this is still going on, so callers must wait for isDone before using the assets.
 */
#include "loading/resource_loader.h"

#include <algorithm>

#include "core/log.h"

namespace folio::Loading {

namespace {

using Platform::AsyncOperationStatus;

void StartStage(ResourceLoader::LoadProgress& progress, float baseValue, float partMult) {
    // Where the last stage ended may round a hair above this stage's start.
    progress.baseValue = std::max(baseValue, progress.progress());
    // Changed only after the line above, because progress() is computed from the old multiplier
    // and stage progress.
    progress.partMult = partMult;
    progress.stageProgress = 0;
}

// Follows the operation until it is done, then one frame more.
Engine::Routine Track(ResourceLoader::LoadProgress& progress, std::shared_ptr<Platform::AsyncOperation> operation) {
    while (!operation->isDone) {
        // Keeps the bar from falling when a stage is retried: if one attempt failed at 0.7 and the
        // next reports 0.1, the value stays 0.7 until the new attempt passes it.
        progress.stageProgress = std::max(progress.stageProgress, std::clamp(operation->percentComplete, 0.0f, 1.0f));
        co_await Engine::NextFrame();
    }
    if (operation->status == AsyncOperationStatus::Succeeded) {
        progress.stageProgress = 1;
    }
    co_await Engine::NextFrame();
}

// Each failure is worth a line, but the same one repeated every frame is not.
void NoteFailure(const Platform::AsyncOperation& operation, std::string& lastError) {
    // Only a change of message is logged: errors A, A, B, A give three lines. The caller keeps
    // lastError across all stages.
    if (operation.error != lastError) {
        lastError = operation.error;
        Log::Warning("Chapter assets: " + operation.error + " (trying again)");
    }
}

}  // namespace

// Joins the parts with one separator each, whichever slashes they bring: "srv/data/" and
// "\novels\dawn" give "srv/data/novels/dawn/1/Android/catalog.json". An empty path adds no second
// slash, and an empty server part gives no leading one.
std::string CatalogUrl(std::string_view serverUri, std::string_view path) {
    std::string url(serverUri);
    auto join = [&url](std::string_view segment) {
        if (!url.empty() && url.back() != '/' && url.back() != '\\') {
            url += '/';
        }
        while (!segment.empty() && (segment.front() == '/' || segment.front() == '\\')) {
            segment.remove_prefix(1);
        }
        url += segment;
    };
    join(path);
    join(std::to_string(ASSET_VERSION));
    join(BUILD_TARGET);
    join("catalog.json");
    std::replace(url.begin(), url.end(), '\\', '/');
    return url;
}

std::shared_ptr<ResourceLoader::LoadProgress> ResourceLoader::DownloadResources(std::string path, std::string label,
                                                                               std::string globalLabel) {
    // Shared between the caller and the routine, so it stays valid for whichever holds it longer.
    auto progress = std::make_shared<LoadProgress>();
    StartRoutine(Download(progress, CatalogUrl(serverUri_, path), std::move(label), std::move(globalLabel)));
    return progress;
}

Engine::Routine ResourceLoader::Download(std::shared_ptr<LoadProgress> progress, std::string url, std::string label,
                                         std::string globalLabel) {
    progress->done = false;
    std::string lastError;
    Platform::IAssetCatalog& assets = catalog();

    StartStage(*progress, 0.0f, 0.2f);
    // Track waits a frame after the operation ends, so even an attempt that fails immediately
    // cannot loop without yielding.
    for (;;) {
        auto operation = assets.LoadContentCatalog(url);
        co_await Track(*progress, operation);
        if (operation->status == AsyncOperationStatus::Succeeded) {
            assets.RegisterCatalog(operation->result);
            break;
        }
        NoteFailure(*operation, lastError);
    }

    StartStage(*progress, 0.2f, 0.6f);
    for (;;) {
        auto operation = assets.DownloadDependencies(label);
        co_await Track(*progress, operation);
        if (operation->status == AsyncOperationStatus::Succeeded) {
            assets.ReleaseOperation(operation);
            // Done once the packs are in and before either list is appended, so a retry below does
            // not lose locations already added.
            ResetLocations();
            break;
        }
        assets.ReleaseOperation(operation);
        NoteFailure(*operation, lastError);
    }

    // The pointers refer to parameters in the coroutine's frame, which stay valid across each
    // co_await. Halfway through the shared list the bar shows 0.9 + 0.5 * 0.1 = 0.95.
    const std::pair<const std::string*, float> lists[] = {{&label, 0.8f}, {&globalLabel, 0.9f}};
    for (const auto& [which, base] : lists) {
        StartStage(*progress, base, 0.1f);
        for (;;) {
            auto operation = assets.LoadResourceLocations(*which);
            co_await Track(*progress, operation);
            if (operation->status == AsyncOperationStatus::Succeeded) {
                AppendLocations(operation->result);
                break;
            }
            NoteFailure(*operation, lastError);
        }
    }
    // Set last, since the bar can already read 1 while the final locations are still to be
    // appended.
    progress->done = true;
}

}  // namespace folio::Loading
