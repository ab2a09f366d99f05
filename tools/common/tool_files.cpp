#include "tools/common/tool_files.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "core/json.h"

namespace folio::tools {

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ToolInputError("cannot open '" + path + "'");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw ToolInputError("cannot read '" + path + "'");
    }
    return text.str();
}

Reader::PriceTable LoadPriceTable(const std::string& path) {
    Json json = Json::parse(ReadTextFile(path), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw ToolInputError("'" + path + "' is not a JSON object of price key -> gems");
    }
    Reader::PriceTable prices;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            throw ToolInputError("'" + path + "': the price of '" + key +
                                 "' is not a whole number of gems");
        }
        prices.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    }
    return prices;
}

}  // namespace folio::tools
