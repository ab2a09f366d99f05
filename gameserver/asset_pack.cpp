/*
 * Packs a label's files into a zip built wholly in memory. BuildAssetPack reads each file into a
 * ZipEntry; BuildZip sorts the entries, hands them to libzip and copies the finished archive out
 * of a buffer source. libzip reads the entry bytes only when the archive is closed, so the entries
 * must stay alive and unchanged until then. libzip failures are thrown as std::runtime_error,
 * which BuildAssetPack turns into a ContentError naming the label.
 */
#include "gameserver/asset_pack.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "gameserver/content.h"

namespace folio::GameServer {

namespace {

// 1980-01-01 00:00, the first time a zip can hold, in MS-DOS form: no clock or time zone
// reaches the pack.
constexpr zip_uint16_t DOS_TIME = 0;
// Years since 1980 from bit 9 up, the month in bits 5 to 8 and the day in bits 0 to 4, which gives
// 33. Month and day count from 1, so a plain 0 would be no valid date.
constexpr zip_uint16_t DOS_DATE = (0 << 9) | (1 << 5) | 1;
// A regular file readable by everyone, as Unix attributes.
constexpr zip_uint32_t FILE_ATTRIBUTES = 0100644u << 16;

[[noreturn]] void Fail(const std::string& what, zip_error_t* error) {
    // Copied before zip_error_fini, which releases the text that zip_error_strerror may point to.
    const std::string message = what + ": " + zip_error_strerror(error);
    zip_error_fini(error);
    throw std::runtime_error(message);
}

[[noreturn]] void Fail(const std::string& what, zip_t* archive) {
    throw std::runtime_error(what + ": " + zip_strerror(archive));
}

struct SourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

void AddEntry(zip_t* archive, const ZipEntry& entry) {
    // The last argument 0 leaves the bytes owned by `entry`; libzip does not copy or free them.
    zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
    if (!source) {
        Fail("zip entry " + entry.name, archive);
    }
    const zip_int64_t index =
        zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // zip_file_add takes over the source only when it succeeds; after a failure it is still
        // ours to free.
        zip_source_free(source);
        Fail("zip entry " + entry.name, archive);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, at, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 entry.deflate ? 9 : 0) != 0 ||
        zip_file_set_dostime(archive, at, DOS_TIME, DOS_DATE, 0) != 0 ||
        zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, FILE_ATTRIBUTES) != 0) {
        Fail("zip entry " + entry.name, archive);
    }
}

std::string ReadAll(zip_source_t* source) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE) ||
        zip_source_open(source) != 0) {
        throw std::runtime_error("zip: the written archive cannot be read back");
    }
    std::string bytes(stat.size, '\0');
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    // A short read counts as a failure too, so a cut-off archive is not returned.
    if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
        throw std::runtime_error("zip: the written archive cannot be read back");
    }
    return bytes;
}

std::string ReadFile(const AssetFile& file, const std::string& label) {
    std::ifstream in(file.file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in.good() && !in.eof()) {
        throw ContentError("assets/" + label + "/" + file.entry + ": cannot be read");
    }
    return bytes.str();
}

}  // namespace

// Takes the entries by value: it sorts its own copy and keeps the bytes alive past zip_close.
std::string BuildZip(std::vector<ZipEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const ZipEntry& a, const ZipEntry& b) { return a.name < b.name; });
    zip_error_t error;
    zip_error_init(&error);
    std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        Fail("zip", &error);
    }
    // The archive takes a reference of its own; ours keeps the bytes after it closes.
    zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
    if (!archive) {
        Fail("zip", &error);
    }
    // Done only after a successful open, which hands the one existing reference to the archive.
    // From here there are two: closing or discarding the archive drops one, `buffer` the other.
    zip_source_keep(buffer.get());
    try {
        for (const ZipEntry& entry : entries) {
            AddEntry(archive, entry);
        }
    } catch (...) {
        // Drops the archive without writing it, together with its reference to the buffer.
        zip_discard(archive);
        throw;
    }
    if (zip_close(archive) != 0) {
        const std::string message = std::string("zip: ") + zip_strerror(archive);
        // A failed zip_close leaves the archive open, so it is discarded here, after its error
        // text has been copied.
        zip_discard(archive);
        throw std::runtime_error(message);
    }
    zip_error_fini(&error);
    return ReadAll(buffer.get());
}

std::string BuildAssetPack(const AssetLabel& label) {
    std::vector<ZipEntry> entries;
    entries.reserve(label.files.size());
    for (const AssetFile& file : label.files) {
        // Only scene objects, which are JSON text, are deflated; the picture and sound formats are
        // compressed already.
        entries.push_back({file.entry, ReadFile(file, label.name), file.kind == AssetKind::Prefab});
    }
    try {
        return BuildZip(std::move(entries));
    } catch (const std::runtime_error& e) {
        throw ContentError("assets/" + label.name + ": cannot be packed (" + e.what() + ")");
    }
}

}  // namespace folio::GameServer
