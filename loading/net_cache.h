#pragma once
// The state that pictures and sounds loaded by URL share: one loaded copy per URL, and the
// pictures' disk cache. The application makes one and hands it to every NetTexture and
// NetAudioClip; tests make their own.
//
// Disk cache: "img-cache.json" in the data directory maps cache file names to the URLs they
// came from; the downloaded bytes sit unchanged in "<cache>/pictures/<file name>". The index is
// read when the first picture is asked for and written whole whenever no picture download is
// in flight any more.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "loading/net_audio_clip.h"
#include "loading/net_texture.h"

namespace folio::Platform {
class IHttpClient;
class IPictureDecoder;
class ISoundDecoder;
}  // namespace folio::Platform

namespace folio::Loading {

class NetResourceCache {
public:
    NetResourceCache(Platform::IHttpClient& http, const Platform::IPictureDecoder& pictures,
                     const Platform::ISoundDecoder& sounds, std::filesystem::path dataDirectory,
                     std::filesystem::path cacheDirectory);
    // Aborts every download in flight.
    ~NetResourceCache();
    NetResourceCache(const NetResourceCache&) = delete;
    NetResourceCache& operator=(const NetResourceCache&) = delete;

    // The cache file name of a URL: from its path (still percent-encoded, no query), the
    // directory part trimmed of slashes and backslashes at both ends, inner ones turned into
    // "_", then "_" and the last segment. /novels/img/a.png gives novels_img_a.png; /a.png
    // gives _a.png.
    static std::string GetFileName(std::string_view url);

    std::filesystem::path IndexPath() const { return dataDirectory_ / "img-cache.json"; }
    std::filesystem::path PicturesDirectory() const { return cacheDirectory_ / "pictures"; }

    // Shared state, by URL (NetTexture.cached and NetAudioClip.cached).
    std::map<std::string, std::shared_ptr<NetTexture::CachedTexture>, std::less<>> cachedTextures;
    std::map<std::string, std::shared_ptr<NetAudioClip::AudioHandle>, std::less<>> cachedClips;
    // The disk index (CachedTexture.url2File and file2Url) and the picture downloads started
    // and not yet finished (CachedTexture.loadCount).
    std::map<std::string, std::string, std::less<>> url2File;
    std::map<std::string, std::string, std::less<>> file2Url;
    int32_t loadCount = 0;
    bool indexLoaded = false;

    Platform::IHttpClient& http() const { return http_; }
    const Platform::IPictureDecoder& pictures() const { return pictures_; }
    const Platform::ISoundDecoder& sounds() const { return sounds_; }

    // Reads the index once (empty when the file is missing or not a JSON object; members that
    // are not strings or not plain file names are left out).
    void EnsureIndexLoaded();
    // Writes the index file from file2Url; a failure is a warning.
    void WriteIndex() const;
    // One picture download ended (or was given up): when none is left, the index is written.
    void FinishDownload();

private:
    Platform::IHttpClient& http_;
    const Platform::IPictureDecoder& pictures_;
    const Platform::ISoundDecoder& sounds_;
    std::filesystem::path dataDirectory_;
    std::filesystem::path cacheDirectory_;
};

}  // namespace folio::Loading
