/*
 * Writes the content to a uniquely named sibling of the target, then renames it into place. Each
 * step up to the rename that ends in failure goes through Fail, which turns errno into a
 * FileWriteError, so errno must still belong to the failed call when Fail runs.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace folio {
namespace {

[[noreturn]] void Fail(const std::string& path, const char* step) {
    throw FileWriteError("cannot write '" + path + "': " + step + ": " + std::strerror(errno));
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view content) {
    std::filesystem::path target(path);
    std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string leaf = ".";
    // For "a/b.txt" the pattern is "a/.b.txt.tmp-XXXXXX". Staying in the target's folder matters
    // because rename cannot cross file systems.
    leaf += target.filename().string();
    leaf += ".tmp-XXXXXX";
    std::string pattern = (folder / leaf).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Fail(path, "create temporary file");
    }
    const std::string temporary(name.data());
    auto abandon = [&](const char* step) {
        // The cleanup calls can overwrite errno, so it is kept for Fail's message.
        int saved = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = saved;
        Fail(path, step);
    };
    size_t written = 0;
    while (written < content.size()) {
        ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            abandon("write");
        }
        // write may take fewer bytes than asked, so the loop goes on from the count reached.
        written += static_cast<size_t>(n);
    }
    // mkstemp makes the file owner-only; a replaced file keeps the mode it had.
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        ::fchmod(fd, old.st_mode & 07777);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete content.
    if (::fsync(fd) != 0) {
        abandon("flush");
    }
    if (::close(fd) != 0) {
        ::unlink(temporary.c_str());
        Fail(path, "close");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        Fail(path, "rename");
    }
    // Make the rename itself durable.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace folio
