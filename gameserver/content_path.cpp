#include "gameserver/content_path.h"

#include <algorithm>
#include <system_error>

namespace folio::GameServer {

namespace {

bool SegmentAllowed(std::string_view segment) {
    // Hidden names are refused as a whole, which also covers "." and "..".
    return !segment.empty() && segment.front() != '.';
}

}  // namespace

std::optional<std::filesystem::path> ResolveContentPath(const std::filesystem::path& root,
                                                        std::string_view relative) {
    if (relative.empty() || relative.size() > 512 || relative.front() == '/') {
        return std::nullopt;
    }
    for (const char c : relative) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f || c == ':') {
            return std::nullopt;
        }
    }
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t slash = relative.find('/', start);
        const size_t end = slash == std::string_view::npos ? relative.size() : slash;
        if (!SegmentAllowed(relative.substr(start, end - start))) {
            return std::nullopt;
        }
        start = end + 1;
    }
    std::error_code error;
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(root / std::filesystem::path(relative), error);
    if (error) {
        return std::nullopt;
    }
    // A link inside the folder may point out of it; the canonical form shows where it lands.
    if (!IsInsideFolder(root, resolved)) {
        return std::nullopt;
    }
    return resolved;
}

bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

}  // namespace folio::GameServer
