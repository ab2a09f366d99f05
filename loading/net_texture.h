#pragma once
// A picture loaded from a URL. Every user makes its own NetTexture, calls Load with a callback
// and Unload when the picture is no longer shown; all users of one URL share one download and
// one decoded picture (a CachedTexture in the NetResourceCache), which is freed when the last
// user lets go. Pictures also go to the disk cache, so that after a restart a known picture is
// shown without a request.
//
// Downloads: a connection error or an HTTP error other than 404 is tried again on the next
// frame, without limit, while anyone waits; a 404 or an unusable answer is logged
// ("Texture downloading failed: URL") and leaves the users waiting without a picture; bytes
// that do not decode ("Texture loading failed: URL") give the users no picture but are cached.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/event.h"
#include "loading/net_user.h"

namespace folio::Engine {
struct Sprite;
}
namespace folio::Platform {
class IHttpRequest;
}

namespace folio::Loading {

using TextureRef = std::shared_ptr<const Engine::Sprite>;

// The shared state of one URL.
struct CachedTexture {
    explicit CachedTexture(std::string address) : url(std::move(address)) {}
    // Set with a decoded picture, or when a download ended with bytes that do not decode.
    bool isLoaded = false;
    TextureRef texture;
    Event<const TextureRef&> onLoad;
    std::string url;
    std::shared_ptr<Platform::IHttpRequest> request;
    int32_t useCounter = 1;
    // A retry waits for the next frame.
    bool retryPending = false;
    // Counted in the cache's loadCount until the download ends or is given up.
    bool downloading = false;
};

// How NetUser reaches the shared state of this kind.
struct TexturePolicy {
    using Handle = CachedTexture;
    using Value = TextureRef;
    static std::map<std::string, std::shared_ptr<Handle>, std::less<>>& Map(NetResourceCache& cache);
    static const Value& ValueOf(const Handle& handle) { return handle.texture; }
    // A new handle's first step (the user's relay is already on its onLoad).
    static void Start(NetResourceCache& cache, const std::shared_ptr<Handle>& handle);
    // The last user left: give up the download, free the value.
    static void Drop(NetResourceCache& cache, Handle& handle);
};

class NetTexture : public NetUser<TexturePolicy> {
public:
    // The shared state of one URL.
    using CachedTexture = Loading::CachedTexture;

    NetTexture(NetResourceCache& cache, std::string url) : NetUser(cache, std::move(url)) {}

    // A sprite covering the whole picture, its pivot at the centre.
    static TextureRef ToSprite(const TextureRef& texture);
};

}  // namespace folio::Loading
