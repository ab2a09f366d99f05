#pragma once
// Helpers for the tests of the drawing tools: a temporary folder, running a tool into it,
// comparing what it wrote with the committed files, and reading PNGs back.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string>

namespace folio::tools::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "folio-art-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline int RunTool(const std::string& program, const std::string& arguments) {
    const int status = std::system((program + " " + arguments + " >/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every regular file under `folder`, by path relative to it.
inline std::map<std::string, std::filesystem::path> ListFiles(const std::filesystem::path& folder) {
    std::map<std::string, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] = entry.path();
        }
    }
    return files;
}

// The committed folder holds exactly the files the tool wrote, byte for byte.
inline void ExpectSameFiles(const std::filesystem::path& generated,
                            const std::filesystem::path& committed) {
    const auto made = ListFiles(generated);
    const auto kept = ListFiles(committed);
    for (const auto& [name, path] : made) {
        const auto found = kept.find(name);
        if (found == kept.end()) {
            ADD_FAILURE() << name << " is generated but not committed";
        } else if (ReadBytes(path) != ReadBytes(found->second)) {
            ADD_FAILURE() << name << " differs from the committed file (run scripts/sample-assets.sh)";
        }
    }
    for (const auto& [name, path] : kept) {
        if (made.count(name) == 0) ADD_FAILURE() << name << " is committed but no longer generated";
    }
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using PngPicture = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The PNG as a cairo surface; none when it cannot be read.
inline PngPicture LoadPng(const std::filesystem::path& file) {
    PngPicture picture(cairo_image_surface_create_from_png(file.c_str()));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return picture;
}

inline int Width(const PngPicture& picture) { return cairo_image_surface_get_width(picture.get()); }
inline int Height(const PngPicture& picture) { return cairo_image_surface_get_height(picture.get()); }

inline int AlphaAt(const PngPicture& picture, int x, int y) {
    cairo_surface_flush(picture.get());
    const unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    if (cairo_image_surface_get_format(picture.get()) != CAIRO_FORMAT_ARGB32) return 255;
    return data[y * stride + x * 4 + 3];  // little-endian ARGB: alpha is the fourth byte
}

inline bool HasAlphaChannel(const PngPicture& picture) {
    return cairo_image_surface_get_format(picture.get()) == CAIRO_FORMAT_ARGB32;
}

}  // namespace folio::tools::testing
