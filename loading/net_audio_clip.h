#pragma once
// A sound loaded from a URL, shared and counted per URL like NetTexture, without a disk cache.
// A URL containing ".ogg" anywhere is read as Ogg Vorbis, any other as MPEG. Connection errors
// and HTTP errors other than 404 are tried again on the next frame; a 404 or an unusable answer
// is logged ("Audio downloading failed: URL") and leaves the users waiting.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/event.h"
#include "loading/net_user.h"

namespace folio::Engine {
struct AudioClip;
}
namespace folio::Platform {
class IHttpRequest;
}

namespace folio::Loading {

using ClipRef = std::shared_ptr<const Engine::AudioClip>;

struct AudioHandle {
    explicit AudioHandle(std::string address) : url(std::move(address)) {}
    bool isLoaded = false;
    ClipRef clip;
    Event<const ClipRef&> onLoad;
    std::string url;
    std::shared_ptr<Platform::IHttpRequest> request;
    int32_t useCounter = 1;
    bool retryPending = false;
};

// How NetUser reaches the shared state of this kind.
struct ClipPolicy {
    using Handle = AudioHandle;
    using Value = ClipRef;
    static std::map<std::string, std::shared_ptr<Handle>, std::less<>>& Map(NetResourceCache& cache);
    static const Value& ValueOf(const Handle& handle) { return handle.clip; }
    // A new handle's first step (the user's relay is already on its onLoad).
    static void Start(NetResourceCache& cache, const std::shared_ptr<Handle>& handle);
    // The last user left: give up the download, free the value.
    static void Drop(NetResourceCache& cache, Handle& handle);
};

class NetAudioClip : public NetUser<ClipPolicy> {
public:
    using AudioHandle = Loading::AudioHandle;

    NetAudioClip(NetResourceCache& cache, std::string url) : NetUser(cache, std::move(url)) {}
};

}  // namespace folio::Loading
