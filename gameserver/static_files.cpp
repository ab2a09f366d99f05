#include "gameserver/static_files.h"

#include <array>
#include <utility>

namespace folio::GameServer {

std::optional<std::string> PublicFileType(std::string_view fileName) {
    if (fileName == "catalog.json") {
        return "application/json";
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> TYPES{{
        {".csv", "text/csv; charset=utf-8"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".ogg", "audio/ogg"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
        {".zip", "application/zip"},
    }};
    for (const auto& [extension, type] : TYPES) {
        if (fileName.size() > extension.size() && fileName.ends_with(extension)) {
            return std::string(type);
        }
    }
    return std::nullopt;
}

}  // namespace folio::GameServer
