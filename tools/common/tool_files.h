#pragma once
// File reading shared by the author tools: whole text files and the chapter price table.

#include <optional>
#include <stdexcept>
#include <string>

#include "story/record.h"

namespace folio::tools {

// A file the tool cannot use (missing, unreadable, malformed); the message says why.
class ToolInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string ReadTextFile(const std::string& path);
// A JSON object of price key -> gems (whole numbers in the 32-bit range).
Reader::PriceTable LoadPriceTable(const std::string& path);

}  // namespace folio::tools
