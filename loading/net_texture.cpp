/*
 * Serves a picture from the disk cache when the index knows its URL and the file still decodes,
 * and downloads it otherwise. A finished download is decoded, written to disk and entered in both
 * index maps before the waiting users are called. The count of running downloads goes up in Start
 * and comes down through FinishDownload, called from the completion or from Drop, so that the
 * index gets written once none is left.
 */
#include "loading/net_texture.h"

#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/log.h"
#include "core/read_file.h"
#include "engine/image.h"
#include "loading/net_cache.h"
#include "loading/net_download.h"
#include "platform/assets/catalog_file.h"
#include "platform/http/http_client.h"
#include "platform/sdl/services.h"

namespace folio::Loading {

namespace {

TextureRef TryLoadImage(const NetResourceCache& cache, std::span<const uint8_t> bytes, const std::string& name) {
    return cache.pictures().DecodePicture(bytes, name, nullptr);
}

void OnComplete(NetResourceCache& cache, const std::shared_ptr<CachedTexture>& handle, Platform::IHttpRequest& request) {
    const Platform::HttpResult result = request.result();
    if (result == Platform::HttpResult::Success) {
        const std::span<const uint8_t> bytes = request.bytes();
        handle->texture = TryLoadImage(cache, bytes, handle->url);
        if (!handle->texture) {
            Log::Warning("Texture loading failed: " + handle->url);
        }
        const std::string file = NetResourceCache::GetFileName(handle->url);
        try {
            if (!Platform::IsPlainFileName(file)) {
                throw FileWriteError("no usable file name");
            }
            std::error_code ignored;
            std::filesystem::create_directories(cache.PicturesDirectory(), ignored);
            // The write comes before the map changes, so when it throws, both maps stay as they
            // were.
            WriteFileAtomically((cache.PicturesDirectory() / file).string(),
                                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (auto old = cache.url2File.find(handle->url); old != cache.url2File.end()) {
                cache.file2Url.erase(old->second);
            }
            // Names ignore host and query, so /a.png?v=1 and /a.png?v=2 share _a.png. The file now
            // holds the second picture's bytes, so the first URL must lose its entry or it would
            // be shown the wrong picture.
            if (auto other = cache.file2Url.find(file); other != cache.file2Url.end()) {
                cache.url2File.erase(other->second);
            }
            cache.file2Url[file] = handle->url;
            cache.url2File[handle->url] = file;
        } catch (const FileWriteError& e) {
            // The users are served all the same; the picture is just not kept for next time.
            Log::Warning("Texture not cached: " + handle->url + ": " + e.what());
        }
        // Set even when the bytes did not decode: the users then receive a null picture instead of
        // waiting on.
        handle->isLoaded = true;
        handle->onLoad.InvokeOnce(handle->texture);
    } else {
        Log::Error("Texture downloading failed: " + handle->url);
    }
    handle->request = nullptr;
    handle->downloading = false;
    // Retried answers do not come here, so a download waiting for its next try still counts as
    // running.
    cache.FinishDownload();
}

}  // namespace

std::map<std::string, std::shared_ptr<CachedTexture>, std::less<>>& TexturePolicy::Map(NetResourceCache& cache) {
    return cache.cachedTextures;
}

void TexturePolicy::Start(NetResourceCache& cache, const std::shared_ptr<CachedTexture>& handle) {
    cache.EnsureIndexLoaded();
    if (auto known = cache.url2File.find(handle->url); known != cache.url2File.end()) {
        const std::string file = known->second;
        if (auto bytes = ReadFileBytes(cache.PicturesDirectory() / file)) {
            handle->texture = TryLoadImage(cache, *bytes, file);
            if (!handle->texture) {
                // Downloaded again below; users wait for that rather than taking no picture.
                Log::Warning("Texture loading failed: " + file);
            }
        } else {
            // The file could not be read, so both maps forget it together; the download below may
            // enter it again.
            cache.file2Url.erase(file);
            cache.url2File.erase(known);
        }
    }
    if (!handle->texture) {
        ++cache.loadCount;
        // Tells Drop that this handle is included in loadCount; a picture read from disk is not.
        handle->downloading = true;
        SendDownload(cache, handle, OnComplete);
        return;
    }
    handle->isLoaded = true;
    handle->onLoad.InvokeOnce(handle->texture);
}

void TexturePolicy::Drop(NetResourceCache& cache, CachedTexture& handle) {
    if (handle.request) {
        handle.request->Abort();
        handle.request = nullptr;
    }
    handle.retryPending = false;
    handle.texture = nullptr;
    // A download given up counts as ended, so the index is still written this run.
    if (handle.downloading) {
        handle.downloading = false;
        cache.FinishDownload();
    }
}

TextureRef NetTexture::ToSprite(const TextureRef& texture) {
    // A picture that did not decode arrives as null and is passed through, as there is nothing to
    // copy.
    if (!texture) {
        return nullptr;
    }
    auto sprite = std::make_shared<Engine::Sprite>(*texture);
    return sprite;
}

}  // namespace folio::Loading
