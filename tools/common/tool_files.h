#pragma once
// File reading shared by the author tools: whole text files and the chapter price table.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "story/record.h"

namespace folio::tools {

// A file the tool cannot use (missing, unreadable, malformed); the message says why.
class ToolInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole file, read in one go into a buffer of its size.
std::string ReadTextFile(const std::string& path);

// A whole file mapped read-only into memory (its pages come straight from the page cache,
// nothing is copied); files that cannot be mapped (pipes) are read instead. The text stays
// valid while the object lives.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::string_view text() const { return text_; }

private:
    void* map_ = nullptr;
    size_t mapSize_ = 0;
    std::string read_;
    std::string_view text_;
};
// A JSON object of price key -> gems (whole numbers in the 32-bit range).
Reader::PriceTable LoadPriceTable(const std::string& path);

}  // namespace folio::tools
