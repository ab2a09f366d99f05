/*
 * Turns a downloaded sound into a clip shared by its users, and gives the download up when the
 * last of them leaves.
 */
#include "loading/net_audio_clip.h"

#include "core/log.h"
#include "loading/net_cache.h"
#include "loading/net_download.h"
#include "platform/http/http_client.h"
#include "platform/sdl/services.h"

namespace folio::Loading {

namespace {

void OnComplete(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle, Platform::IHttpRequest& request) {
    const Platform::HttpResult result = request.result();
    handle->request = nullptr;
    ClipRef clip;
    if (result == Platform::HttpResult::Success) {
        const Platform::SoundType type =
            handle->url.find(".ogg") != std::string::npos ? Platform::SoundType::OggVorbis : Platform::SoundType::Mpeg;
        clip = cache.sounds().DecodeSound(request.bytes(), handle->url, type, nullptr);
    }
    // An answer the decoder cannot read is a data processing error, as the platform reports it.
    if (!clip) {
        // The handle stays in the map with isLoaded false, so later users of the URL wait as well,
        // until the last one leaves and a new Load starts over.
        Log::Error("Audio downloading failed: " + handle->url);
        return;
    }
    handle->clip = std::move(clip);
    // Set before the callbacks run, so a Load of the same URL made from one of them is served at
    // once.
    handle->isLoaded = true;
    handle->onLoad.InvokeOnce(handle->clip);
}

}  // namespace

std::map<std::string, std::shared_ptr<AudioHandle>, std::less<>>& ClipPolicy::Map(NetResourceCache& cache) {
    return cache.cachedClips;
}

void ClipPolicy::Start(NetResourceCache& cache, const std::shared_ptr<AudioHandle>& handle) {
    SendDownload(cache, handle, OnComplete);
}

void ClipPolicy::Drop(NetResourceCache&, AudioHandle& handle) {
    if (handle.request) {
        handle.request->Abort();
        handle.request = nullptr;
    }
    // A retry queued for the next frame tests this flag before it sends.
    handle.retryPending = false;
    handle.clip = nullptr;
}

}  // namespace folio::Loading
