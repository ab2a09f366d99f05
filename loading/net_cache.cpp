/*
 * Keeps the two lookup tables of the picture disk cache, file to URL and URL to file, as mirror
 * images, and moves them to and from the index file. The picture code asks for the index before
 * its first lookup, raises loadCount when a download starts and calls FinishDownload when it ends,
 * which is what triggers the writing.
 */
#include "loading/net_cache.h"

#include <system_error>

#include "core/atomic_file.h"
#include "core/json_utils.h"
#include "core/log.h"
#include "platform/assets/catalog_file.h"
#include "platform/http/http_client.h"

namespace folio::Loading {

NetResourceCache::NetResourceCache(Platform::IHttpClient& http, const Platform::IPictureDecoder& pictures,
                                   const Platform::ISoundDecoder& sounds, std::filesystem::path dataDirectory,
                                   std::filesystem::path cacheDirectory)
    : http_(http),
      pictures_(pictures),
      sounds_(sounds),
      dataDirectory_(std::move(dataDirectory)),
      cacheDirectory_(std::move(cacheDirectory)) {}

// The completion callbacks hold a reference to this cache, so running downloads are aborted while
// it still exists. The index is not written here.
NetResourceCache::~NetResourceCache() {
    for (auto& [url, handle] : cachedTextures) {
        if (handle->request) {
            handle->request->Abort();
        }
    }
    for (auto& [url, handle] : cachedClips) {
        if (handle->request) {
            handle->request->Abort();
        }
    }
}

// For the path /a/b/?x=1 the query is cut, the directory a/b becomes a_b and the last segment is
// empty, giving a_b_. A URL without a path counts as / and gives _.
std::string NetResourceCache::GetFileName(std::string_view url) {
    // The absolute path: after "scheme://authority", up to the query or fragment.
    std::string_view path = url;
    if (const size_t scheme = path.find("://"); scheme != std::string_view::npos) {
        path.remove_prefix(scheme + 3);
        const size_t slash = path.find_first_of("/?#");
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) {
        path = "/";
    }
    const size_t last = path.find_last_of("/\\");
    std::string_view directory = last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
    const std::string_view segment = last == std::string_view::npos ? path : path.substr(last + 1);
    const size_t begin = directory.find_first_not_of("/\\");
    directory = begin == std::string_view::npos ? std::string_view() : directory.substr(begin);
    // For an empty directory the search gives npos, and adding 1 wraps to 0, which keeps it empty.
    directory = directory.substr(0, directory.find_last_not_of("/\\") + 1);
    std::string name;
    name.reserve(directory.size() + segment.size() + 1);
    for (char c : directory) {
        name += (c == '/' || c == '\\') ? '_' : c;
    }
    name += '_';
    name += segment;
    return name;
}

void NetResourceCache::EnsureIndexLoaded() {
    if (indexLoaded) {
        return;
    }
    // Set before reading, so a missing or unreadable index is not tried again at the next picture.
    indexLoaded = true;
    const std::optional<Json> index = JSONUtils::TryLoadJSON(IndexPath().string(), false);
    if (!index || !index->is_object()) {
        return;
    }
    for (const auto& [file, value] : index->items()) {
        // The name is later joined to the pictures directory, hence the plain-name test.
        if (!value.is_string() || !Platform::IsPlainFileName(file)) {
            continue;
        }
        const std::string& url = value.get_ref<const std::string&>();
        // A URL listed twice keeps its last file; the earlier file is forgotten.
        if (auto old = url2File.find(url); old != url2File.end()) {
            file2Url.erase(old->second);
        }
        url2File[url] = file;
        file2Url[file] = url;
    }
}

void NetResourceCache::WriteIndex() const {
    Json index = Json::object();
    for (const auto& [file, url] : file2Url) {
        index[file] = url;
    }
    try {
        std::error_code ignored;
        std::filesystem::create_directories(dataDirectory_, ignored);
        JSONUtils::SaveJSON(IndexPath().string(), index);
    } catch (const FileWriteError& e) {
        Log::Warning(std::string("Picture cache index not written: ") + e.what());
    }
}

void NetResourceCache::FinishDownload() {
    // With two downloads in flight the first end leaves 1 and writes nothing; the second reaches 0
    // and writes the index once for both.
    if (--loadCount <= 0) {
        loadCount = 0;
        WriteIndex();
    }
}

}  // namespace folio::Loading
