#pragma once
// The query parameters of one request, read with their type and size checked. Every reader
// refuses (code 2, naming the parameter) instead of guessing: a malformed parameter never
// reaches a query or creates anything.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace folio::GameServer {

class RequestParams {
public:
    // Refuses a parameter given twice or holding text that is not UTF-8.
    explicit RequestParams(const std::multimap<std::string, std::string>& query);

    bool Has(std::string_view name) const;
    // The raw text of a parameter, at most `maxBytes` long; refuses when it is missing.
    const std::string& Text(std::string_view name, size_t maxBytes) const;
    std::optional<std::string> OptionalText(std::string_view name, size_t maxBytes) const;
    // A decimal whole number in [min, max].
    int64_t Int(std::string_view name, int64_t min, int64_t max) const;
    // A JSON object, its text at most `maxBytes` long; `tooLarge` is the refusal beyond that.
    Json Object(std::string_view name, size_t maxBytes,
                std::optional<std::string> tooLarge = std::nullopt) const;

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// A JSON object parsed with a depth limit, so a crafted document cannot exhaust the stack.
std::optional<Json> ParseBoundedObject(std::string_view text);

}  // namespace folio::GameServer
