#pragma once
// A fresh folder under the system's temporary folder, removed at the end of the test.

#include <filesystem>
#include <random>
#include <string>

namespace folio::testing {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "folio-test-") {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                (prefix + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace folio::testing
