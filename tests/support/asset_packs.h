#pragma once
// Packed labels and catalogs as the game server publishes them, made in a test, and a
// loopback server that serves them from a map of paths. Link PkgConfig::LIBZIP,
// PkgConfig::HTTPLIB and folio_platform_assets.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/assets/sha256.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/zip_maker.h"

namespace folio::testing {

struct PackedAsset {
    std::string entry;  // path inside the label, with its extension
    std::string type;   // sprite, audio or prefab
    std::string data;
};

struct PackedLabel {
    std::string label;
    std::string file;
    std::string bytes;
    std::vector<PackedAsset> assets;
};

// One stored zip of the assets, named "<label>-<first 12 hex of its SHA-256>.zip".
inline PackedLabel PackLabel(const std::string& label, std::vector<PackedAsset> assets) {
    std::vector<ZipEntry> entries;
    for (const PackedAsset& a : assets) {
        entries.push_back({a.entry, a.data, a.entry.ends_with(".json")});
    }
    PackedLabel packed{label, "", MakeZip(entries), std::move(assets)};
    packed.file = label + "-" + Platform::Sha256Hex(packed.bytes).substr(0, 12) + ".zip";
    return packed;
}

// The catalog of the labels, in order; an address is label/entry without its extension.
inline std::string CatalogJson(const std::vector<const PackedLabel*>& labels) {
    Json catalog = {{"format", 1}, {"packs", Json::array()}, {"assets", Json::array()}};
    for (size_t i = 0; i < labels.size(); ++i) {
        const PackedLabel& l = *labels[i];
        catalog["packs"].push_back({{"file", l.file},
                                    {"label", l.label},
                                    {"size", l.bytes.size()},
                                    {"sha256", Platform::Sha256Hex(l.bytes)}});
        for (const PackedAsset& a : l.assets) {
            if (a.type.empty()) {
                continue;
            }
            std::string address = l.label + "/" + a.entry;
            address = address.substr(0, address.find('.', address.rfind('/')));
            catalog["assets"].push_back({{"address", address}, {"type", a.type}, {"pack", i}, {"entry", a.entry}});
        }
    }
    return catalog.dump();
}

// Serves files by path; counts GETs per path.
class AssetHttpServer {
public:
    AssetHttpServer() {
        server.Handle([this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            ++gets_[request.path];
            auto it = files_.find(request.path);
            if (it == files_.end()) {
                response.status = 404;
                return;
            }
            response.status = 200;
            response.set_content(it->second, "application/octet-stream");
        });
    }
    void Put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(body);
    }
    // Puts the catalog at <dir>/catalog.json and the packs beside it.
    void PutChapter(const std::string& dir, const std::vector<const PackedLabel*>& labels) {
        Put(dir + "/catalog.json", CatalogJson(labels));
        for (const PackedLabel* l : labels) {
            Put(dir + "/" + l->file, l->bytes);
        }
    }
    int Gets(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = gets_.find(path);
        return it == gets_.end() ? 0 : it->second;
    }
    // GETs of paths ending in ".zip".
    int PackGets() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : gets_) {
            n += path.ends_with(".zip") ? count : 0;
        }
        return n;
    }
    std::string Url(const std::string& path) const { return server.Url(path); }

    LoopbackHttpServer server;

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> gets_;
};

}  // namespace folio::testing
