/*
 * Opens a zip from memory or from a mapped file, checks its directory of entries, and hands out
 * entry contents by name. Both public openers end in Open, which starts libzip on the bytes and
 * runs CheckEntries before the caller gets the object. CheckEntries fills the name, size and index
 * tables that the reading methods rely on. The bytes are not copied: `owner_` must keep them alive
 * for as long as the archive is open.
 */
#include "platform/assets/pack_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>

namespace folio::Platform {

namespace {

zip_t* Archive(void* archive) { return static_cast<zip_t*>(archive); }

// Reads `width` bytes with the lowest first, going from the last to the first: 34 12 with width 2
// gives 0x12, then 0x1234. The caller makes sure that the bytes are in range.
uint32_t Le(std::string_view b, size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    }
    return v;
}

// The names as the central directory stores them, in entry order; empty when it cannot be
// walked plainly (a zip64 directory), as libzip has checked the structure already.
std::vector<std::string_view> StoredNames(std::string_view b) {
    constexpr size_t EOCD_SIZE = 22;
    if (b.size() < EOCD_SIZE) {
        return {};
    }
    // The end record may be followed by a comment of up to 0xFFFF bytes, so the search goes back
    // no further than that. For 70000 bytes the lowest start is 70000 - 22 - 65535 = 4443; a
    // smaller pack is searched down to 0.
    const size_t lowest = b.size() > EOCD_SIZE + 0xFFFF ? b.size() - EOCD_SIZE - 0xFFFF : 0;
    // The test lowers `at` before the body runs, so the first position tried is size - 22 and the
    // last is `lowest`, even when that is 0 and an unsigned `>=` test would never end.
    for (size_t at = b.size() - EOCD_SIZE + 1; at-- > lowest;) {
        if (Le(b, at, 4) != 0x06054b50) {
            continue;
        }
        const uint32_t entries = Le(b, at + 10, 2);
        const uint32_t offset = Le(b, at + 16, 4);
        if (entries == 0xFFFF || offset == 0xFFFFFFFF) {
            return {};
        }
        std::vector<std::string_view> names;
        size_t p = offset;
        for (uint32_t i = 0; i < entries; ++i) {
            if (p + 46 > b.size() || Le(b, p, 4) != 0x02014b50) {
                return {};
            }
            const size_t name = Le(b, p + 28, 2);
            if (p + 46 + name > b.size()) {
                return {};
            }
            names.push_back(b.substr(p + 46, name));
            // A directory entry is 46 fixed bytes, then the name, an extra field and a comment,
            // each with its own length; leaving one out would put the next signature check at the
            // wrong place.
            p += 46 + name + Le(b, p + 30, 2) + Le(b, p + 32, 2);
        }
        return names;
    }
    return {};
}


}  // namespace

bool IsSafeEntryName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    // The `<=` lets the loop see the empty segment after a final slash. For "a/" the segments are
    // "a" and an empty one that ends at the name's end, which passes; in "a//b" the empty segment
    // ends at 2 of 4 and is refused.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string_view segment = name.substr(start, end - start);
        // A trailing "/" names a folder entry; other empty segments are refused.
        if ((segment.empty() && end != name.size()) || segment == "." || segment == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

PackFile::PackFile(std::string name, std::shared_ptr<const void> owner, std::string_view data)
    : name_(std::move(name)), owner_(std::move(owner)), data_(data) {}

// The body runs before the members are destroyed, so the bytes that `owner_` holds are still there
// while libzip lets go of the archive.
PackFile::~PackFile() {
    if (archive_ != nullptr) {
        zip_discard(Archive(archive_));
    }
}

std::unique_ptr<PackFile> PackFile::Open(std::string name, std::shared_ptr<const void> owner, std::string_view data) {
    std::unique_ptr<PackFile> pack(new PackFile(std::move(name), std::move(owner), data));
    // libzip reads an empty source as an empty archive; a pack always has its end record.
    if (data.size() < 22) {
        throw PackError("Pack `" + pack->name_ + "`: not a readable zip (too short)");
    }
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, which belongs to `owner`.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &error);
    zip_t* archive = source == nullptr ? nullptr : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        // Copied before zip_error_fini, which frees the text. A source that was not taken over by
        // an archive still has to be freed here.
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        if (source != nullptr) {
            zip_source_free(source);
        }
        throw PackError("Pack `" + pack->name_ + "`: not a readable zip (" + why + ")");
    }
    zip_error_fini(&error);
    // Stored before the check, so that the destructor closes the archive when CheckEntries throws.
    pack->archive_ = archive;
    pack->CheckEntries();
    return pack;
}

std::unique_ptr<PackFile> PackFile::OpenBytes(std::string name, std::shared_ptr<const std::string> bytes) {
    // The view is taken before `bytes` is moved; moving the pointer leaves the string itself in
    // place, so the view stays good.
    const std::string_view data = *bytes;
    return Open(std::move(name), std::move(bytes), data);
}

std::unique_ptr<PackFile> PackFile::OpenFile(std::string name, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw PackError("Pack `" + name + "`: cannot be opened");
    }
    const size_t size = static_cast<size_t>(info.st_size);
    // mmap refuses a length of 0, so an empty file becomes a null view, which Open rejects as too
    // short. The mapping outlives the descriptor, which can be closed right away.
    void* mapped = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (mapped == MAP_FAILED) {
        throw PackError("Pack `" + name + "`: cannot be mapped");
    }
    std::shared_ptr<const void> owner(mapped, [size](const void* p) {
        if (p != nullptr) {
            ::munmap(const_cast<void*>(p), size);
        }
    });
    return Open(std::move(name), std::move(owner), std::string_view(static_cast<const char*>(mapped), size));
}

void PackFile::Fail(std::string_view entry, std::string_view why) const {
    throw PackError("Pack `" + name_ + "`: entry `" + std::string(entry) + "`: " + std::string(why));
}

void PackFile::CheckEntries() {
    const zip_int64_t count = zip_get_num_entries(Archive(archive_), 0);
    if (count < 0 || static_cast<uint64_t>(count) > MAX_ENTRIES) {
        throw PackError("Pack `" + name_ + "`: more than " + std::to_string(MAX_ENTRIES) + " entries");
    }
    const std::vector<std::string_view> storedNames = StoredNames(data_);
    names_.reserve(static_cast<size_t>(count));
    sizes_.reserve(static_cast<size_t>(count));
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The raw flag asks for the name without any character conversion, so it can be compared
        // with the stored bytes.
        if (zip_stat_index(Archive(archive_), i, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_NAME) == 0 ||
            (stat.valid & ZIP_STAT_SIZE) == 0) {
            throw PackError("Pack `" + name_ + "`: entry " + std::to_string(i) + " cannot be read");
        }
        const std::string entry = stat.name;
        // libzip hands names out as C strings and rewrites a NUL in them: the stored bytes count.
        if (i < storedNames.size() && storedNames[i] != entry) {
            Fail(entry, "unsafe name");
        }
        if (!IsSafeEntryName(entry)) {
            Fail(entry, "unsafe name");
        }
        if (stat.size > MAX_ENTRY_BYTES) {
            Fail(entry, "larger than " + std::to_string(MAX_ENTRY_BYTES >> 20) + " MiB");
        }
        // `index_` maps one name to one entry number, which is also the position in `names_` and
        // `sizes_`; a second entry of the same name would make reading ambiguous.
        if (!index_.emplace(entry, i).second) {
            Fail(entry, "stored twice");
        }
        names_.push_back(entry);
        sizes_.push_back(stat.size);
    }
}

void PackFile::VerifyAllEntries() const {
    std::vector<uint8_t> buffer;
    // One buffer serves all entries, so it grows to the largest of them instead of being allocated
    // each time.
    for (const std::string& entry : names_) {
        ReadInto(entry, buffer);
    }
}

std::vector<uint8_t> PackFile::Read(std::string_view entry) const {
    std::vector<uint8_t> out;
    ReadInto(entry, out);
    return out;
}

void PackFile::ReadInto(std::string_view entry, std::vector<uint8_t>& out) const {
    auto it = index_.find(std::string(entry));
    if (it == index_.end()) {
        Fail(entry, "missing");
    }
    const uint64_t size = sizes_[it->second];
    zip_file_t* file = zip_fopen_index(Archive(archive_), it->second, 0);
    if (file == nullptr) {
        Fail(entry, zip_error_strerror(zip_get_error(Archive(archive_))));
    }
    out.resize(static_cast<size_t>(size));
    zip_int64_t got = size == 0 ? 0 : zip_fread(file, out.data(), size);
    uint8_t extra = 0;
    // Once the declared size has been read, one more byte is asked for. It shows data beyond that
    // size, and reaching the end lets libzip compare the checksum. With 10 bytes declared, an 11th
    // gives "longer than declared", while stopping at 7 skips this read and gives "shorter than
    // declared".
    const zip_int64_t more = got == static_cast<zip_int64_t>(size) ? zip_fread(file, &extra, 1) : 0;
    // The message belongs to `file`, so it is copied before the file is closed; the failures are
    // raised only after that, so that none of them leaves it open.
    const std::string why = got < 0 || more < 0 ? zip_error_strerror(zip_file_get_error(file)) : std::string();
    zip_fclose(file);
    if (got < 0 || more < 0) {
        Fail(entry, why);
    }
    if (more > 0) {
        Fail(entry, "longer than declared");
    }
    if (got != static_cast<zip_int64_t>(size)) {
        Fail(entry, "shorter than declared");
    }
}

}  // namespace folio::Platform
