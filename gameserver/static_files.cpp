/*
 * Decides whether a client may download a content file and names its MIME type. Anything inside
 * root/assets is turned down first, whatever its extension; other files are looked up by the
 * ending of their name, and an unlisted ending means no download.
 */
#include "gameserver/static_files.h"

#include <array>
#include <utility>

#include "gameserver/content_path.h"

namespace folio::GameServer {

namespace {

std::optional<std::string> TypeOfName(std::string_view fileName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> TYPES{{
        {".csv", "text/csv; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    }};
    for (const auto& [extension, type] : TYPES) {
        // A name that is nothing but an extension, such as ".csv", gets no type. The comparison is
        // case-sensitive, so "A.PNG" gets none either.
        if (fileName.size() > extension.size() && fileName.ends_with(extension)) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> PublicFileType(const std::filesystem::path& root,
                                          const std::filesystem::path& file) {
    if (IsInsideFolder(root / "assets", file)) {
        return std::nullopt;
    }
    return TypeOfName(file.filename().string());
}

}  // namespace folio::GameServer
