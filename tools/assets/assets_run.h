// folio-assets: downloads a chapter's assets the way the reader does and prints what happens
// as JSON lines: {"event": "progress", "progress": P} whenever the bar moves, {"event":
// "download", "pack": FILE, "bytes": N} for each pack fetched over the network, {"event":
// "locations", "count": N, "addresses": [...]} once the download is done, {"event": "loaded",
// ...} for each --load KEY and --picture URL, {"event": "error", "message": M} for each fault
// (with "retrying": true for a stage the loader tries again). Exit status 0, 1 when an error
// was printed, 3 on timeout.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace folio::Platform {
class IHttpClient;
class IPictureDecoder;
class ISoundDecoder;
}  // namespace folio::Platform

namespace folio::Tools {

struct AssetsArguments {
    std::string server;
    std::string path;
    std::string label;
    // Holds packs/, pictures/ and img-cache.json.
    std::filesystem::path cacheDir;
    std::vector<std::string> loads;
    std::vector<std::string> pictures;
    std::optional<double> timeout;
};

inline constexpr int ASSETS_EXIT_OK = 0;
inline constexpr int ASSETS_EXIT_ERRORS = 1;
inline constexpr int ASSETS_EXIT_USAGE = 2;
inline constexpr int ASSETS_EXIT_TIMEOUT = 3;

int RunAssets(const AssetsArguments& args, Platform::IHttpClient& http, const Platform::IPictureDecoder& pictures,
              const Platform::ISoundDecoder& sounds, std::ostream& out);

}  // namespace folio::Tools
