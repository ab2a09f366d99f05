#include "loading/net_audio_clip.h"

#include "core/log.h"
#include "engine/update_manager.h"
#include "loading/net_cache.h"
#include "platform/http/http_client.h"
#include "platform/sdl/services.h"

namespace folio::Loading {

namespace {

void SendRequest(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle);

void OnComplete(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle, Platform::IHttpRequest& request) {
    const Platform::HttpResult result = request.result();
    if (result == Platform::HttpResult::ConnectionError ||
        (result == Platform::HttpResult::ProtocolError && request.responseCode() != 404)) {
        handle->request = nullptr;
        handle->retryPending = true;
        std::weak_ptr<AudioHandle> weak = handle;
        Engine::UpdateManager::CallOnNextFrame([&cache, weak] {
            auto again = weak.lock();
            if (again && again->retryPending) {
                again->retryPending = false;
                SendRequest(cache, again);
            }
        });
        return;
    }
    handle->request = nullptr;
    ClipRef clip;
    if (result == Platform::HttpResult::Success) {
        const Platform::SoundType type =
            handle->url.find(".ogg") != std::string::npos ? Platform::SoundType::OggVorbis : Platform::SoundType::Mpeg;
        clip = cache.sounds().DecodeSound(request.bytes(), handle->url, type, nullptr);
    }
    // An answer the decoder cannot read is a data processing error, as the platform reports it.
    if (!clip) {
        Log::Error("Audio downloading failed: " + handle->url);
        return;
    }
    handle->clip = std::move(clip);
    handle->isLoaded = true;
    handle->onLoad.InvokeOnce(handle->clip);
}

void SendRequest(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle) {
    std::weak_ptr<AudioHandle> weak = handle;
    handle->request = cache.http().Get(handle->url, [&cache, weak](Platform::IHttpRequest& request) {
        if (auto alive = weak.lock()) {
            OnComplete(cache, alive, request);
        }
    });
}

}  // namespace

std::map<std::string, std::shared_ptr<AudioHandle>, std::less<>>& ClipPolicy::Map(NetResourceCache& cache) {
    return cache.cachedClips;
}

void ClipPolicy::Start(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle) {
    SendRequest(cache, handle);
}

void ClipPolicy::Drop(NetResourceCache&, AudioHandle& handle) {
    if (handle.request) {
        handle.request->Abort();
        handle.request = nullptr;
    }
    handle.retryPending = false;
    handle.clip = nullptr;
}

}  // namespace folio::Loading
