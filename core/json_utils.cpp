/*
 * Loads JSON files by reading the whole text before parsing it, and saves through the atomic file
 * writer.
 */
#include "core/json_utils.h"

#include <fstream>
#include <sstream>

#include "core/atomic_file.h"

namespace folio {

std::optional<Json> JSONUtils::TryLoadJSON(const std::string& path, bool canBeNull) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    // With exceptions turned off, bad text, an empty file included, gives a discarded value that
    // is tested next.
    Json json = Json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || (!canBeNull && json.is_null())) {
        return std::nullopt;
    }
    return json;
}

void JSONUtils::SaveJSON(const std::string& path, const Json& json) {
    WriteFileAtomically(path, json.dump());
}

}  // namespace folio
