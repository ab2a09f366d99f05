/*
 * Downloads a chapter's assets through the engine's own loader and reports each step as one JSON
 * object per line. RunAssets puts an asset catalog, a picture cache and a scene on one frame loop,
 * starts the chapter download and the picture loads, then ticks the loop itself until everything
 * is reported or the time limit passes. Loads by key wait for the download to end, because they
 * are looked up in its locations. Callbacks and log lines all print through one Printer, whose
 * count of faults decides the exit status.
 */
#include "tools/assets/assets_run.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <thread>

#include "core/json.h"
#include "core/log.h"
#include "engine/audio.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/prefab.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "loading/net_cache.h"
#include "loading/net_texture.h"
#include "loading/resource_loader.h"
#include "platform/assets/zip_asset_catalog.h"
#include "platform/http/http_client.h"
#include "reader_ui/chapter_prefabs.h"

namespace folio::Tools {

namespace {

using Platform::AsyncOperationStatus;

class Printer {
public:
    explicit Printer(std::ostream& out) : out_(out) {}
    void Line(const Json& line) {
        // An indent of -1 keeps the object on one line, and the replace handler turns invalid
        // UTF-8 into a replacement character where the default handler would throw. The flush lets
        // a program reading a pipe see each event as it happens.
        out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    }
    void Error(const std::string& message, bool retrying = false) {
        Json line = {{"event", "error"}, {"message", message}};
        if (retrying) {
            line["retrying"] = true;
        } else {
            // Retried stages are printed but not counted, so a download that recovers can still
            // exit with 0.
            ++errors;
        }
        Line(line);
    }
    int errors = 0;

private:
    std::ostream& out_;
};

// Pictures are whole pixels.
Json Size(const Engine::Sprite& sprite) {
    // Rounding to an integer also makes the JSON show 640 and not 640.0.
    return {{"width", std::lround(sprite.size.x)}, {"height", std::lround(sprite.size.y)}};
}

// One --load: the first location of the key, loaded through the catalog so a failure says why.
struct KeyLoad {
    std::string key;
    // Null when the key has no location. Such an entry is marked reported at once, so the polling
    // loop never follows the null pointer.
    std::shared_ptr<Platform::AsyncOperation> operation;
    // Reads the operation's result, so it is called only after the operation has succeeded.
    std::function<Json()> describe;
    bool reported = false;
};

}  // namespace

int RunAssets(const AssetsArguments& args, Platform::IHttpClient& http, const Platform::IPictureDecoder& pictures,
              const Platform::ISoundDecoder& sounds, std::ostream& out) {
    Printer print(out);
    const Engine::PrefabRegistry registry = Reader::UI::ChapterPrefabRegistry();
    Platform::ZipAssetCatalog catalog({http, pictures, sounds, registry, args.cacheDir});
    catalog.onPackDownloaded = [&print](const std::string& file, uint64_t bytes) {
        print.Line({{"event", "download"}, {"pack", file}, {"bytes", bytes}});
    };
    Loading::NetResourceCache netCache(http, pictures, sounds, args.cacheDir, args.cacheDir);

    Engine::FrameLoop loop;
    Engine::World world{loop};
    // The requests advance inside this hook, so they move only while the loop below keeps ticking.
    // It captures the client and the catalog by reference; both outlive the loop, which is
    // declared after them.
    loop.AddHook(Engine::FramePhase::Http, [&](float) {
        http.Poll();
        catalog.Poll();
    });
    Engine::Scene& scene = world.CreateScene("Gameplay");
    auto& loader = scene.CreateObject("ResourceLoader").AddComponent<Loading::ResourceLoader>(catalog, args.server);

    // Log lines become error lines: the loader's retried stages as "retrying", the rest as faults.
    ScopedLogListener log([&print](LogLevel level, std::string_view message) {
        // The prefix is 16 characters long, which is the offset cut off below: "Chapter assets:
        // pack" is printed as "pack". The two must change together. This test comes first, so such
        // a line counts as retrying whatever its level.
        if (message.starts_with("Chapter assets: ")) {
            print.Error(std::string(message.substr(16)), true);
        } else if (level >= LogLevel::Error) {
            print.Error(std::string(message));
        }
    });

    const auto progress = loader.DownloadResources(args.path, args.label, "common");
    // Lies outside the range of real progress, so the first value is printed even when it is 0.
    double shown = -1;
    bool listed = false;
    std::vector<KeyLoad> loads;
    std::vector<std::unique_ptr<Loading::NetTexture>> textures;
    size_t picturesDone = 0;
    // Flags go by position and not by URL, so a URL given twice is waited for and reported twice.
    std::vector<bool> pictureDone(args.pictures.size(), false);
    for (size_t i = 0; i < args.pictures.size(); ++i) {
        textures.push_back(std::make_unique<Loading::NetTexture>(netCache, args.pictures[i]));
        // The index is captured by value because the callback may run long after this loop has
        // ended; the other locals are captured by reference and live as long as the function.
        textures.back()->Load([&, i](const Loading::TextureRef& texture) {
            Json line = {{"event", "loaded"}, {"picture", args.pictures[i]}};
            if (texture) {
                line.update(Size(*texture));
                print.Line(line);
            } else {
                print.Error("Texture loading failed: " + args.pictures[i]);
            }
            pictureDone[i] = true;
            ++picturesDone;
        });
    }

    // Not a plain test: it also settles pictures that will get no callback. It is false until the
    // locations are listed, because the key loads do not exist before that and an empty list would
    // look complete.
    auto finished = [&] {
        if (!listed) {
            return false;
        }
        for (const KeyLoad& l : loads) {
            if (!l.reported) {
                return false;
            }
        }
        // A picture that failed for good is logged and never called back.
        for (size_t i = 0; i < args.pictures.size(); ++i) {
            // With no request running and no retry pending, nothing can complete this picture any
            // more. Unless it is counted here, the loop would run until the timeout, or forever
            // without one. The at() calls rely on Load having made a cache entry for the URL.
            if (!pictureDone[i] && !netCache.cachedTextures.at(args.pictures[i])->request &&
                !netCache.cachedTextures.at(args.pictures[i])->retryPending) {
                pictureDone[i] = true;
                ++picturesDone;
            }
        }
        return picturesDone == args.pictures.size();
    };

    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (!finished()) {
        const auto now = std::chrono::steady_clock::now();
        // Without a timeout there is no limit. The steady clock keeps changes of the system time
        // out of the measurement.
        if (args.timeout && std::chrono::duration<double>(now - start).count() > *args.timeout) {
            // Printed with Line and not Error because the status returned next does not depend on
            // the error count.
            print.Line({{"event", "error"}, {"message", "timed out"}});
            return ASSETS_EXIT_TIMEOUT;
        }
        loop.Tick(std::chrono::duration<float>(now - last).count());
        last = now;
        // Rounded to thousandths so that tiny steps print nothing: 0.41237 becomes 412.37, then
        // 412, then 0.412, and another line appears only when that value changes.
        const double value = std::round(static_cast<double>(progress->progress()) * 1000) / 1000;
        if (value != shown) {
            shown = value;
            print.Line({{"event", "progress"}, {"progress", value}});
        }
        // The listed flag makes this block run once, in the first pass that finds the download
        // done, so each key is started once.
        if (progress->isDone() && !listed) {
            listed = true;
            Json addresses = Json::array();
            for (const Platform::ResourceLocation& l : *loader.locations()) {
                addresses.push_back(l.primaryKey);
            }
            print.Line({{"event", "locations"}, {"count", addresses.size()}, {"addresses", addresses}});
            for (const std::string& key : args.loads) {
                KeyLoad load{key, nullptr, nullptr};
                const Platform::ResourceLocation* location = loader.Find(key, false);
                if (location == nullptr) {
                    print.Error(Loading::ResourceNotFound(key).what());
                    // Already settled by the error above; finished() would otherwise wait for an
                    // operation that was never started.
                    load.reported = true;
                } else if (location->resourceType == Platform::AssetType::Sprite) {
                    // Keeps the concrete operation type, since the base pointer in KeyLoad has no
                    // typed result. The lambda's copy of the shared pointer also keeps the result
                    // alive until it is described.
                    auto op = catalog.LoadSprite(*location);
                    load.operation = op;
                    load.describe = [op] {
                        Json j = {{"type", "sprite"}};
                        j.update(Size(*op->result));
                        return j;
                    };
                } else if (location->resourceType == Platform::AssetType::Audio) {
                    auto op = catalog.LoadAudioClip(*location);
                    load.operation = op;
                    load.describe = [op] {
                        return Json{{"type", "audio"}, {"length", std::round(static_cast<double>(op->result->length) * 1000) / 1000}};
                    };
                } else {
                    // Every type other than sprite and audio is treated as a prefab and is
                    // instantiated into the scene.
                    auto op = catalog.InstantiatePrefab(*location, scene);
                    load.operation = op;
                    load.describe = [op] {
                        return Json{{"type", "prefab"}, {"name", op->result->name()}, {"children", op->result->childCount()}};
                    };
                }
                if (load.operation) {
                    Json address = location->primaryKey;
                    // The describer is copied before it is wrapped, so the new function calls the
                    // old one; going through load.describe itself would recurse without end.
                    auto describe = load.describe;
                    load.describe = [describe, address] {
                        Json j = describe();
                        j["address"] = address;
                        return j;
                    };
                }
                loads.push_back(std::move(load));
            }
        }
        for (KeyLoad& l : loads) {
            // The reported flag has to be tested first, because entries for unknown keys carry a
            // null operation.
            if (l.reported || !l.operation->isDone) {
                continue;
            }
            l.reported = true;
            if (l.operation->status == AsyncOperationStatus::Succeeded) {
                Json line = {{"event", "loaded"}, {"key", l.key}};
                line.update(l.describe());
                print.Line(line);
            } else {
                print.Error(l.operation->error);
            }
        }
        // Keeps the loop from using a whole core while it waits for the network.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return print.errors > 0 ? ASSETS_EXIT_ERRORS : ASSETS_EXIT_OK;
}

}  // namespace folio::Tools
