#pragma once
// The `folio` command line: flags, their values and how they go together. --help prints the
// usage (status 0); anything wrong prints why on the error stream (status 2).
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/program/folio_options.h"

namespace folio::App {

inline constexpr const char* SERVER_URL_VARIABLE = "FOLIO_SERVER_URL";

using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The checked options, or the status to exit with at once.
std::variant<FolioOptions, int> ParseFolioCommandLine(const std::vector<std::string>& arguments,
                                                      const Environment& environment, std::ostream& out,
                                                      std::ostream& err);

// An http or https URL whose path ends in "novels" (a final "/" allowed).
bool IsServerUrl(std::string_view url);
// Two or three lowercase letters.
bool IsLanguageCode(std::string_view code);

}  // namespace folio::App
