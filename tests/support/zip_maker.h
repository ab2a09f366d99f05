/*
 * MakeZip writes the entries through libzip into a temporary file, reads that file back and
 * deletes it, so the caller gets the archive as a plain byte string. Patch then swaps equal-length
 * text in such bytes, which leaves all sizes and offsets in them as they were.
 */
#pragma once
// Small zip files for tests and benchmarks, written with libzip. Link PkgConfig::LIBZIP.

#include <zip.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace folio::testing {

struct ZipEntry {
    std::string name;
    std::string data;
    bool deflate = false;
};

inline std::string MakeZip(const std::vector<ZipEntry>& entries) {
    // The process id keeps test programs running side by side apart, and the address of the vector
    // does so for calls on different live vectors in one process.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("folio-zip-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(reinterpret_cast<uintptr_t>(&entries)) + ".zip");
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        throw std::runtime_error("zip_open failed");
    }
    for (const ZipEntry& e : entries) {
        // The final 0 leaves the buffer with the caller: libzip reads the data only in zip_close,
        // so `entries` must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // A successful add hands the source to the archive; after a failed one it still
            // belongs to the caller.
            zip_source_free(source);
            throw std::runtime_error("zip_file_add failed: " + e.name);
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // A fixed time keeps the clock out of the bytes.
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), 315532800, 0);
    }
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it is released here without writing.
        zip_discard(archive);
        throw std::runtime_error("zip_close failed");
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

// Replaces every occurrence of `from` by `to` (same length) in the bytes: the local header and
// the central directory both hold each name.
inline std::string Patch(std::string bytes, const std::string& from, const std::string& to) {
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, from.size(), to);
    }
    return bytes;
}

}  // namespace folio::testing
