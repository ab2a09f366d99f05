/*
 * Serves assets from zip packs that content catalogs list, fetched over HTTP and kept in a folder
 * on disk. A catalog is loaded, then registered, and only then do its labels and locations
 * resolve. Loads go through WithPack and EnsurePack, which opens, checks or fetches a pack and
 * then calls those waiting for it; Decoded turns an entry into an asset. Operations are held
 * weakly by the work in progress, so a dropped one is not completed. Poll drives progress, stops
 * oversized transfers and forgets dead instances.
 */
#include "platform/assets/zip_asset_catalog.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "core/atomic_file.h"
#include "core/log.h"
#include "engine/image.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/assets/pack_file.h"
#include "platform/assets/sha256.h"
#include "platform/http/http_client.h"
#include "platform/sdl/services.h"

namespace folio::Platform {

// One pack by file name, kept between calls. `open` is set once the pack is usable, `request`
// while it is being fetched, and `waiters` holds the callbacks to run at the end of that work.
struct ZipAssetCatalog::PackState {
    CatalogFile::Pack info;
    std::string url;
    std::unique_ptr<PackFile> open;
    std::shared_ptr<IHttpRequest> request;
    std::vector<PackDone> waiters;
};

namespace {

template <class T>
void Succeed(AsyncOperationOf<T>& operation, T result) {
    operation.result = std::move(result);
    operation.percentComplete = 1;
    operation.status = AsyncOperationStatus::Succeeded;
    // Set last, so that whoever sees `isDone` also finds the result and the status in place.
    operation.isDone = true;
}

void Fail(AsyncOperation& operation, std::string error) {
    operation.error = std::move(error);
    operation.status = AsyncOperationStatus::Failed;
    operation.isDone = true;
}

// Only a view: the bytes must outlive its use.
std::string_view View(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A hint for the decoder, taken from the ending alone and sensitive to case: "x.OGG" gives Any.
SoundType SoundTypeOf(std::string_view entry) {
    if (entry.ends_with(".ogg")) {
        return SoundType::OggVorbis;
    }
    if (entry.ends_with(".mp3")) {
        return SoundType::Mpeg;
    }
    return SoundType::Any;
}

// A protocol error is told by its status, such as "HTTP 404"; other failures by the result's name,
// followed by the client's detail when there is one.
std::string HttpFailure(const IHttpRequest& request) {
    if (request.result() == HttpResult::ProtocolError) {
        return "HTTP " + std::to_string(request.responseCode());
    }
    return std::string(HttpResultName(request.result())) + (request.error().empty() ? "" : ": " + std::string(request.error()));
}

}  // namespace

ZipAssetCatalog::ZipAssetCatalog(Services services) : services_(std::move(services)) {}

// Breaks off the transfers still under way, as nobody is left to take their answers; the callbacks
// also test the `alive_` token before they touch this object.
ZipAssetCatalog::~ZipAssetCatalog() {
    for (auto& request : catalogRequests_) {
        request->Abort();
    }
    for (auto& [file, state] : packs_) {
        if (state->request) {
            state->request->Abort();
        }
    }
}

std::shared_ptr<AsyncOperationOf<uint32_t>> ZipAssetCatalog::LoadContentCatalog(std::string_view url) {
    auto operation = std::make_shared<AsyncOperationOf<uint32_t>>();
    const std::string address(url);
    // The answer may come after the catalog service or the caller's operation has gone, so the
    // callback holds both weakly and does nothing when either is missing.
    std::weak_ptr<const int> alive = alive_;
    std::weak_ptr<AsyncOperationOf<uint32_t>> weak = operation;
    auto request = services_.http.Get(address, [this, alive, weak, address](IHttpRequest& answer) {
        auto op = weak.lock();
        if (alive.expired() || !op) {
            return;
        }
        std::erase_if(catalogRequests_, [&](const auto& r) { return r.get() == &answer; });
        if (answer.result() != HttpResult::Success) {
            Fail(*op, "Catalog `" + address + "`: " + HttpFailure(answer));
            return;
        }
        try {
            LoadedCatalog loaded;
            loaded.url = address;
            // Keeps the final slash, so that a pack's file name can be appended:
            // "content/catalog.json" gives "content/". Without a slash, npos + 1 is 0 and the base
            // is empty.
            loaded.baseUrl = address.substr(0, address.find_last_of('/') + 1);
            loaded.file = ParseCatalogFile(address, answer.text());
            // The id is used up only after the catalog has been parsed. The catalog is stored but
            // stays unregistered, so Resolve still refuses its locations.
            const uint32_t id = nextCatalogId_++;
            catalogs_.emplace(id, std::move(loaded));
            Succeed(*op, id);
        } catch (const CatalogError& e) {
            Fail(*op, e.what());
        }
    });
    catalogRequests_.push_back(std::move(request));
    return operation;
}

void ZipAssetCatalog::RegisterCatalog(uint32_t catalogId) {
    auto it = catalogs_.find(catalogId);
    // An unknown id is ignored, and so is a second registration, which would otherwise list the
    // catalog's locations twice.
    if (it == catalogs_.end() || it->second.registered) {
        return;
    }
    it->second.registered = true;
    registered_.push_back(catalogId);
}

std::shared_ptr<AsyncOperation> ZipAssetCatalog::DownloadDependencies(std::string_view label) {
    auto operation = std::make_shared<AsyncOperation>();
    std::vector<std::pair<const CatalogFile::Pack*, std::string>> wanted;
    for (uint32_t id : registered_) {
        const LoadedCatalog& catalog = catalogs_.at(id);
        for (const CatalogFile::Pack& pack : catalog.file.packs) {
            // Packs are told apart by file name across all registered catalogs, so the first
            // catalog that lists a name supplies it. This matches `packs_`, which is keyed by file
            // name too.
            const bool seen = std::any_of(wanted.begin(), wanted.end(), [&](const auto& w) { return w.first->file == pack.file; });
            if (pack.label == label && !seen) {
                wanted.emplace_back(&pack, catalog.baseUrl);
            }
        }
    }
    // A label without packs, or an unknown one, succeeds at once; the countdown below would never
    // finish with nothing to count.
    if (wanted.empty()) {
        operation->percentComplete = 1;
        operation->status = AsyncOperationStatus::Succeeded;
        operation->isDone = true;
        return operation;
    }
    Dependencies tracked{operation, {}};
    for (const auto& [pack, base] : wanted) {
        tracked.packs.push_back(pack->file);
    }
    dependencies_.push_back(tracked);
    // Set to the full number before the first EnsurePack, which may call back at once. With two
    // packs of which one is open, the count goes from 2 to 1 straight away, and only the fetched
    // one brings it to 0 and completes the operation.
    auto remaining = std::make_shared<size_t>(wanted.size());
    auto firstError = std::make_shared<std::string>();
    std::weak_ptr<AsyncOperation> weak = operation;
    for (const auto& [pack, base] : wanted) {
        EnsurePack(*pack, base, [weak, remaining, firstError](const std::string* error) {
            // The error text is valid only during the call, so the first one is copied. The other
            // packs still run to their end before the operation fails with it.
            if (error != nullptr && firstError->empty()) {
                *firstError = *error;
            }
            if (--*remaining > 0) {
                return;
            }
            if (auto op = weak.lock()) {
                if (firstError->empty()) {
                    op->percentComplete = 1;
                    op->status = AsyncOperationStatus::Succeeded;
                    op->isDone = true;
                } else {
                    Fail(*op, *firstError);
                }
            }
        });
    }
    // Gives the caller a first progress value that already counts the packs that are open, without
    // waiting for Poll.
    UpdateDependencies();
    return operation;
}

// Ends only the progress tracking; transfers that were started go on and still fill the cache.
// Entries whose operation has already gone are swept out on the way.
void ZipAssetCatalog::ReleaseOperation(const std::shared_ptr<AsyncOperation>& operation) {
    std::erase_if(dependencies_, [&](const Dependencies& d) {
        auto op = d.operation.lock();
        return !op || op == operation;
    });
}

std::shared_ptr<AsyncOperationOf<std::vector<ResourceLocation>>> ZipAssetCatalog::LoadResourceLocations(
    std::string_view label) {
    // Needs no transfer, so the operation comes back finished. An unknown label succeeds with an
    // empty list.
    auto operation = std::make_shared<AsyncOperationOf<std::vector<ResourceLocation>>>();
    std::vector<ResourceLocation> locations;
    for (uint32_t id : registered_) {
        const CatalogFile& file = catalogs_.at(id).file;
        for (size_t i = 0; i < file.assets.size(); ++i) {
            const CatalogFile::Asset& asset = file.assets[i];
            if (file.packs[asset.pack].label == label) {
                // The catalog id and the asset's position are what Resolve looks up later; the
                // address only names the asset in messages there.
                locations.push_back({asset.address, asset.type, id, static_cast<uint32_t>(i)});
            }
        }
    }
    Succeed(*operation, std::move(locations));
    return operation;
}

// Returns either pointers or an error text, and callers tell them apart by `asset` being null. The
// pointers lead into `catalogs_` and are good only until ClearCatalogs, so they must not be kept
// across a wait.
ZipAssetCatalog::Resolved ZipAssetCatalog::Resolve(const ResourceLocation& location, AssetType wanted) const {
    Resolved out;
    auto it = catalogs_.find(location.catalog);
    if (it == catalogs_.end() || !it->second.registered || location.asset >= it->second.file.assets.size()) {
        out.error = "Asset `" + location.primaryKey + "`: its catalog is not loaded";
        return out;
    }
    const CatalogFile::Asset& asset = it->second.file.assets[location.asset];
    if (asset.type != wanted) {
        out.error = "Asset `" + asset.address + "`: a " + std::string(AssetTypeName(asset.type)) + ", not a " +
                    std::string(AssetTypeName(wanted));
        return out;
    }
    out.catalog = &it->second;
    out.asset = &asset;
    out.pack = &it->second.file.packs[asset.pack];
    return out;
}

// Calls `done` once the pack is open or has failed: at once for an open pack, after the disk check
// for a cached one, otherwise when the transfer ends. Callers must be ready for the call to happen
// before this method returns.
void ZipAssetCatalog::EnsurePack(const CatalogFile::Pack& pack, const std::string& baseUrl, PackDone done) {
    auto it = packs_.find(pack.file);
    if (it == packs_.end()) {
        auto state = std::make_unique<PackState>();
        // Copied, so that a transfer does not depend on the catalog still being registered.
        state->info = pack;
        state->url = baseUrl + pack.file;
        it = packs_.emplace(pack.file, std::move(state)).first;
    }
    PackState& state = *it->second;
    if (state.open) {
        done(nullptr);
        return;
    }
    // Queued before anything else is tried, so that FinishPack reaches this caller on every path
    // below. If a transfer is running already, joining the queue is enough, and the pack is
    // fetched once for all who wait.
    state.waiters.push_back(std::move(done));
    if (state.request) {
        return;
    }
    // A pack already in the cache is checked as thoroughly as a fetched one, once per run.
    const std::filesystem::path path = PacksDirectory() / pack.file;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            auto file = PackFile::OpenFile(pack.file, path);
            // The cheap size comparison comes first, so a cut-off file is turned down without
            // hashing it. The exception leads to the same recovery as an unreadable zip: warn,
            // delete, fetch.
            if (file->data().size() != pack.size || Sha256Hex(file->data()) != pack.sha256) {
                throw PackError("Pack `" + pack.file + "`: cached copy differs from the catalog");
            }
            file->VerifyAllEntries();
            // Set only after all checks have passed, because a non-null `open` is what makes later
            // calls skip them.
            state.open = std::move(file);
            FinishPack(state, nullptr);
            return;
        } catch (const PackError& e) {
            Log::Warning(std::string(e.what()) + "; fetching it again");
            // The local PackFile has been destroyed by now, so the file is no longer mapped when
            // it is deleted.
            std::filesystem::remove(path, ec);
        }
    }
    FetchPack(state);
}

void ZipAssetCatalog::FetchPack(PackState& state) {
    std::weak_ptr<const int> alive = alive_;
    // The callback carries the file name rather than a reference to the state, which may have been
    // erased; OnPackFetched looks it up again.
    const std::string file = state.info.file;
    state.request = services_.http.Get(state.url, [this, alive, file](IHttpRequest& request) {
        if (!alive.expired()) {
            OnPackFetched(file, request);
        }
    });
}

void ZipAssetCatalog::OnPackFetched(const std::string& file, IHttpRequest& request) {
    auto it = packs_.find(file);
    if (it == packs_.end()) {
        return;
    }
    PackState& state = *it->second;
    // Leaves `state.request` null, so that a waiter can start a new attempt after a failure, while
    // `keep` holds the request and its body alive until this method returns.
    const std::shared_ptr<IHttpRequest> keep = std::move(state.request);
    const std::string prefix = "Pack `" + file + "`: ";
    if (request.result() != HttpResult::Success) {
        const std::string error = prefix + HttpFailure(request);
        FinishPack(state, &error);
        return;
    }
    try {
        const std::string_view body = request.text();
        // Size, then hash, then the zip itself: each check costs more than the one before, and the
        // first two give a clearer message than a failing zip would.
        if (body.size() > state.info.size) {
            throw PackError(prefix + "larger than the " + std::to_string(state.info.size) +
                            " bytes the catalog declares");
        }
        if (body.size() < state.info.size) {
            throw PackError(prefix + std::to_string(body.size()) + " bytes, the catalog says " +
                            std::to_string(state.info.size));
        }
        if (Sha256Hex(body) != state.info.sha256) {
            throw PackError(prefix + "SHA-256 differs from the catalog");
        }
        // Checked whole before it is written: a refused pack never reaches the cache.
        auto bytes = std::make_shared<const std::string>(body);
        // This PackFile exists only for the check and is gone after the line; opening it tests the
        // directory, and reading every entry tests the contents.
        PackFile::OpenBytes(file, bytes)->VerifyAllEntries();
        const std::filesystem::path path = PacksDirectory() / file;
        std::error_code ec;
        std::filesystem::create_directories(PacksDirectory(), ec);
        try {
            // Written as a whole and then opened from disk, so that the pack is read through the
            // mapping and the downloaded copy can be freed.
            WriteFileAtomically(path.string(), *bytes);
            state.open = PackFile::OpenFile(file, path);
        } catch (const FileWriteError& e) {
            // Usable this run from memory all the same.
            Log::Warning(prefix + "not cached: " + e.what());
            state.open = PackFile::OpenBytes(file, bytes);
        }
        // Reported for transfers only, not for packs found in the cache, and before the waiters
        // run.
        if (onPackDownloaded) {
            onPackDownloaded(file, body.size());
        }
        FinishPack(state, nullptr);
    } catch (const PackError& e) {
        const std::string error = e.what();
        FinishPack(state, &error);
    }
}

void ZipAssetCatalog::FinishPack(PackState& state, const std::string* error) {
    // The list is moved out first, because a callback may call EnsurePack for the same pack and so
    // add to `state.waiters` while the loop is running. `error` is null on success and is valid
    // only during the calls.
    std::vector<PackDone> waiters = std::move(state.waiters);
    state.waiters.clear();
    for (PackDone& done : waiters) {
        done(error);
    }
}

// Null for a pack that was not asked for, is still on its way or has failed.
const PackFile* ZipAssetCatalog::OpenPack(const std::string& file) const {
    auto it = packs_.find(file);
    return it == packs_.end() ? nullptr : it->second->open.get();
}

std::shared_ptr<const void> ZipAssetCatalog::Decoded(AssetType type, const std::string& packFile,
                                                     const std::string& entry, const std::string& address) {
    // The type is part of the key because the result is untyped and callers cast it back: the same
    // entry asked for as a sprite and as audio must not share an object. Example:
    // "sprite:harbor.zip/backgrounds/harbor.png".
    const std::string key = std::string(AssetTypeName(type)) + ":" + packFile + "/" + entry;
    if (auto it = decoded_.find(key); it != decoded_.end()) {
        // The table holds weak references, so it shares an asset that is in use without keeping it
        // alive; once the last holder has gone, the entry is read and decoded again.
        if (auto shared = it->second.lock()) {
            return shared;
        }
    }
    const PackFile* pack = OpenPack(packFile);
    if (pack == nullptr) {
        throw PackError("Pack `" + packFile + "`: not available");
    }
    const std::vector<uint8_t> bytes = pack->Read(entry);
    std::shared_ptr<const void> made;
    std::string error;
    switch (type) {
        case AssetType::Sprite:
            made = services_.pictures.DecodePicture(bytes, entry, &error);
            break;
        case AssetType::Audio:
            made = services_.sounds.DecodeSound(bytes, entry, SoundTypeOf(entry), &error);
            break;
        case AssetType::Prefab: {
            // Lets the prefab parser ask whether a path exists in the same pack.
            auto exists = [pack](std::string_view path) { return pack->Contains(path); };
            try {
                made = std::make_shared<const Engine::Prefab>(
                    Engine::Prefab::Parse(address, View(bytes), services_.prefabs, exists));
            } catch (const Engine::PrefabError& e) {
                // Turned into PackError, the type this method uses for its other failures too.
                throw PackError(e.what());
            }
            break;
        }
    }
    // A decoder reports failure with a null result; its text may be empty, and then a general one
    // takes its place.
    if (!made) {
        throw PackError("Pack `" + packFile + "`: entry `" + entry + "`: " + (error.empty() ? "cannot be decoded" : error));
    }
    decoded_[key] = made;
    return made;
}

// Adds one hold for a successful load. Holds are keyed by the asset's address, and storing the
// asset itself keeps that address from being reused while the hold lasts.
void ZipAssetCatalog::Keep(const std::shared_ptr<const void>& asset) {
    Hold& hold = holds_[asset.get()];
    hold.asset = asset;
    ++hold.count;
}

void ZipAssetCatalog::WithPack(const ResourceLocation& location, AssetType type,
                               const std::shared_ptr<AsyncOperation>& operation,
                               std::function<void(const Resolved&)> then) {
    // Checked before any transfer, so that a wrong type or an unknown catalog fails at once and
    // fetches nothing.
    Resolved resolved = Resolve(location, type);
    if (resolved.asset == nullptr) {
        Fail(*operation, resolved.error);
        return;
    }
    std::weak_ptr<AsyncOperation> weak = operation;
    // A copy, because the caller's location may be gone by the time the pack arrives.
    const ResourceLocation where = location;
    EnsurePack(*resolved.pack, resolved.catalog->baseUrl,
               [this, weak, where, type, then = std::move(then)](const std::string* error) {
                   // The lock keeps the operation alive while `then` runs, which is why the load
                   // methods may use a plain pointer to it. If the caller has dropped the
                   // operation, nothing is decoded and no hold is taken.
                   auto op = weak.lock();
                   if (!op) {
                       return;
                   }
                   if (error != nullptr) {
                       Fail(*op, *error);
                       return;
                   }
                   // The catalogs may have been dropped while the pack came.
                   Resolved again = Resolve(where, type);
                   if (again.asset == nullptr) {
                       Fail(*op, again.error);
                       return;
                   }
                   // `then` reports failure by throwing; the catch turns that into a failed
                   // operation and keeps it from reaching the other waiters of the same pack.
                   try {
                       then(again);
                   } catch (const std::exception& e) {
                       Fail(*op, e.what());
                   }
               });
}

std::shared_ptr<AsyncOperationOf<SpriteRef>> ZipAssetCatalog::LoadSprite(const ResourceLocation& location) {
    auto operation = std::make_shared<AsyncOperationOf<SpriteRef>>();
    // A plain pointer on purpose: a shared one inside the waiting callback would keep the
    // operation alive, and WithPack could no longer tell that the caller had dropped it.
    AsyncOperationOf<SpriteRef>* op = operation.get();
    WithPack(location, AssetType::Sprite, operation, [this, op](const Resolved& r) {
        auto asset = std::static_pointer_cast<const Engine::Sprite>(
            Decoded(AssetType::Sprite, r.pack->file, r.asset->entry, r.asset->address));
        // The hold is taken only after decoding has worked, so a failed load leaves nothing to
        // release.
        Keep(asset);
        Succeed(*op, std::move(asset));
    });
    return operation;
}

std::shared_ptr<AsyncOperationOf<AudioClipRef>> ZipAssetCatalog::LoadAudioClip(const ResourceLocation& location) {
    auto operation = std::make_shared<AsyncOperationOf<AudioClipRef>>();
    AsyncOperationOf<AudioClipRef>* op = operation.get();
    WithPack(location, AssetType::Audio, operation, [this, op](const Resolved& r) {
        auto asset = std::static_pointer_cast<const Engine::AudioClip>(
            Decoded(AssetType::Audio, r.pack->file, r.asset->entry, r.asset->address));
        // Two loads of one clip share the decoded object but take two holds, so each needs its own
        // Release.
        Keep(asset);
        Succeed(*op, std::move(asset));
    });
    return operation;
}

std::shared_ptr<AsyncOperationOf<PrefabRef>> ZipAssetCatalog::LoadPrefab(const ResourceLocation& location) {
    auto operation = std::make_shared<AsyncOperationOf<PrefabRef>>();
    AsyncOperationOf<PrefabRef>* op = operation.get();
    WithPack(location, AssetType::Prefab, operation, [this, op](const Resolved& r) {
        auto asset = std::static_pointer_cast<const Engine::Prefab>(
            Decoded(AssetType::Prefab, r.pack->file, r.asset->entry, r.asset->address));
        // Holds the prefab only; the pictures it names are decoded when it is instantiated.
        Keep(asset);
        Succeed(*op, std::move(asset));
    });
    return operation;
}

std::shared_ptr<AsyncOperationOf<Engine::SceneObject*>> ZipAssetCatalog::InstantiatePrefab(
    const ResourceLocation& location, Engine::Scene& scene) {
    auto operation = std::make_shared<AsyncOperationOf<Engine::SceneObject*>>();
    AsyncOperationOf<Engine::SceneObject*>* op = operation.get();
    Engine::Scene* target = &scene;
    // The world is remembered beside the scene because `target` may dangle later: the address is
    // first looked for among the world's scenes, and used only after it has been found there.
    Engine::World* world = &scene.world();
    WithPack(location, AssetType::Prefab, operation, [this, op, target, world](const Resolved& r) {
        // The pack may have come after the scene went.
        bool sceneLoaded = false;
        for (size_t i = 0; i < world->sceneCount(); ++i) {
            sceneLoaded = sceneLoaded || (&world->GetScene(i) == target && !world->IsUnloading(*target));
        }
        if (!sceneLoaded) {
            throw PackError("Asset `" + r.asset->address + "`: its scene is no longer loaded");
        }
        auto prefab = std::static_pointer_cast<const Engine::Prefab>(
            Decoded(AssetType::Prefab, r.pack->file, r.asset->entry, r.asset->address));
        Instance instance;
        instance.keeps.push_back(prefab);
        std::map<std::string, SpriteRef, std::less<>> sprites;
        // Pictures come from the prefab's own pack and are all decoded before anything is built,
        // so a bad picture fails the operation without leaving half an object in the scene.
        for (const std::string& picture : prefab->pictures()) {
            auto sprite = std::static_pointer_cast<const Engine::Sprite>(
                Decoded(AssetType::Sprite, r.pack->file, picture, r.asset->address + " picture " + picture));
            sprites.emplace(picture, sprite);
            // The instance keeps its prefab and sprites itself and takes no counted hold, so
            // Release does not affect them.
            instance.keeps.push_back(sprite);
        }
        Engine::SceneObject& made = prefab->Instantiate(*target, [&sprites](std::string_view path) -> SpriteRef {
            auto it = sprites.find(path);
            return it == sprites.end() ? nullptr : it->second;
        });
        instance.alive = made.LivenessToken();
        // Assignment replaces an entry left by a dead object that had the same address and has not
        // been swept yet.
        instances_[&made] = std::move(instance);
        Succeed(*op, &made);
    });
    return operation;
}

// Undoes one Keep: after two loads the first call brings the count from 2 to 1, the second to 0
// and drops the hold. The asset lives on while others share it, and one without a hold is ignored.
void ZipAssetCatalog::Release(const std::shared_ptr<const void>& asset) {
    auto it = holds_.find(asset.get());
    if (it != holds_.end() && --it->second.count <= 0) {
        holds_.erase(it);
    }
}

bool ZipAssetCatalog::ReleaseInstance(Engine::SceneObject& instance) {
    auto it = instances_.find(&instance);
    // The token covers an object that was destroyed in some other way but is still listed until
    // the next Poll.
    if (it == instances_.end() || it->second.alive.expired()) {
        return false;
    }
    instance.Destroy();
    instances_.erase(it);
    return true;
}

// Packs, decoded assets and holds stay as they are. The id counter is not set back, so an old
// location cannot match a catalog loaded later.
void ZipAssetCatalog::ClearCatalogs() {
    registered_.clear();
    catalogs_.clear();
}

std::shared_ptr<AsyncOperation> ZipAssetCatalog::ClearCache() {
    auto operation = std::make_shared<AsyncOperation>();
    std::vector<std::string> busy;
    for (auto it = packs_.begin(); it != packs_.end();) {
        // A pack on its way stays, since its waiters are still to be called; the others are
        // dropped, which closes their archives. Their file names are remembered so that the loop
        // below leaves those files alone.
        if (it->second->request) {
            busy.push_back(it->first);
            ++it;
        } else {
            it = packs_.erase(it);
        }
    }
    std::error_code ec;
    std::string failed;
    for (const auto& entry : std::filesystem::directory_iterator(PacksDirectory(), ec)) {
        const std::string name = entry.path().filename().string();
        // remove also returns false for a file that has already gone, so only a set `ec` counts as
        // failure. If several files fail, the last one is named.
        if (std::find(busy.begin(), busy.end(), name) == busy.end() && !std::filesystem::remove(entry.path(), ec) && ec) {
            failed = name;
        }
    }
    if (failed.empty()) {
        operation->percentComplete = 1;
        operation->status = AsyncOperationStatus::Succeeded;
        operation->isDone = true;
    } else {
        Fail(*operation, "Pack `" + failed + "`: not removed from the cache");
    }
    return operation;
}

// Weighs packs by their bytes: with one open pack of 300 and another of 100 that has 50 so far,
// progress is 350 / 400 = 0.875.
void ZipAssetCatalog::UpdateDependencies() {
    for (const Dependencies& d : dependencies_) {
        auto op = d.operation.lock();
        if (!op || op->isDone) {
            continue;
        }
        double total = 0;
        double have = 0;
        for (const std::string& file : d.packs) {
            const PackState& state = *packs_.at(file);
            total += static_cast<double>(state.info.size);
            if (state.open) {
                have += static_cast<double>(state.info.size);
            } else if (state.request) {
                // Capped at the declared size, so that a transfer that runs over cannot push the
                // progress past 1.
                have += std::min(static_cast<double>(state.request->bytes().size()), static_cast<double>(state.info.size));
            }
        }
        op->percentComplete = total > 0 ? static_cast<float>(have / total) : 0.0f;
    }
}

void ZipAssetCatalog::Poll() {
    // A transfer that runs past the size the catalog declares is broken off at once.
    for (auto& [file, state] : packs_) {
        if (state->request && !state->request->isDone() && state->request->bytes().size() > state->info.size) {
            state->request->Abort();
            // Cleared before the waiters hear of the failure, so that a new call to EnsurePack
            // starts a fresh transfer.
            state->request = nullptr;
            const std::string error = "Pack `" + file + "`: larger than the " + std::to_string(state->info.size) +
                                      " bytes the catalog declares";
            FinishPack(*state, &error);
        }
    }
    UpdateDependencies();
    // Drops the records of objects destroyed elsewhere, and with them the prefab and sprites kept
    // for those objects.
    std::erase_if(instances_, [](const auto& entry) { return entry.second.alive.expired(); });
}

// Counts holds, not assets: one sprite loaded twice adds 2.
size_t ZipAssetCatalog::holdCount() const {
    size_t count = 0;
    for (const auto& [asset, hold] : holds_) {
        count += static_cast<size_t>(hold.count);
    }
    return count;
}

}  // namespace folio::Platform
