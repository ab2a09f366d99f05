#pragma once
// Folders the programs make for a run: a fresh temporary one, removed with everything in it at
// the end, and a check that a folder can be written before anything is written there.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace folio::App {

// A folder the run cannot use; the message names it and says why.
class FolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TempFolder {
public:
    // Raises FolderError when no folder can be made.
    explicit TempFolder(const std::string& prefix);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Creates `folder` when missing and checks that a file can be written in it; raises FolderError.
void CheckWritableFolder(const std::filesystem::path& folder);

}  // namespace folio::App
