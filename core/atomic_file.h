#pragma once
// Replacing a file so that a crash at any moment leaves either the old or the new content:
// the text goes to a temporary file in the same folder, is flushed to disk, then renamed over
// the old file.

#include <stdexcept>
#include <string>
#include <string_view>

namespace folio {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises FileWriteError when the file cannot be written; the old file is then untouched.
void WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace folio
