#include "tools/common/tool_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "core/json.h"

namespace folio::tools {

std::string ReadTextFile(const std::string& path) {
    // One read of the whole file into a buffer of its size: no small buffered reads and no
    // growing buffer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolInputError("cannot open '" + path + "'");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw ToolInputError("cannot read '" + path + "'");
    }
    std::string text;
    // Files whose size is not known ahead (pipes, /proc) are read in blocks.
    text.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : size_t{1} << 16);
    size_t size = 0;
    while (true) {
        if (size == text.size()) {
            text.resize(text.size() * 2);
        }
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ::close(fd);
            throw ToolInputError("cannot read '" + path + "'");
        }
        if (got == 0) {
            break;
        }
        size += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(size);
    return text;
}

MappedFile::MappedFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ToolInputError("cannot open '" + path + "'");
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && info.st_size > 0) {
        mapSize_ = static_cast<size_t>(info.st_size);
        // Populated up front: one call maps every page instead of a fault per page.
        map_ = ::mmap(nullptr, mapSize_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (map_ == MAP_FAILED) {
            map_ = nullptr;
            mapSize_ = 0;
        }
    }
    ::close(fd);
    if (map_ != nullptr) {
        text_ = std::string_view(static_cast<const char*>(map_), mapSize_);
    } else {
        // Empty files, and files whose size says nothing (pipes, /proc).
        read_ = ReadTextFile(path);
        text_ = read_;
    }
}

MappedFile::~MappedFile() {
    if (map_ != nullptr) {
        ::munmap(map_, mapSize_);
    }
}

Reader::PriceTable LoadPriceTable(const std::string& path) {
    Json json = Json::parse(ReadTextFile(path), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        throw ToolInputError("'" + path + "' is not a JSON object of price key -> gems");
    }
    Reader::PriceTable prices;
    for (const auto& [key, value] : json.items()) {
        if (!value.is_number_integer() || value.get<int64_t>() < 0 ||
            value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
            throw ToolInputError("'" + path + "': the price of '" + key +
                                 "' is not a whole number of gems");
        }
        prices.emplace(key, static_cast<int32_t>(value.get<int64_t>()));
    }
    return prices;
}

}  // namespace folio::tools
