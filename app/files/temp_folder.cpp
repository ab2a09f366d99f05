/*
 * Makes a uniquely named temporary directory that lasts as long as its object, and checks a target
 * folder by creating it and a small probe file in it.
 */
#include "app/files/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <system_error>
#include <vector>

namespace folio::App {

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : base) / (prefix + "XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // copy; afterwards the buffer holds the real path.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw FolderError(pattern + ": cannot create a temporary folder");
    }
    path_ = buffer.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ignored);
}

void CheckWritableFolder(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder)) {
        throw FolderError(folder.string() + ": not a folder that can be created");
    }
    const fs::path probe = folder / ".folio-write-probe";
    {
        std::ofstream out(probe);
        out << "x";
        if (!out.good()) {
            throw FolderError(folder.string() + ": not writable");
        }
    }
    fs::remove(probe, error);
}

}  // namespace folio::App
