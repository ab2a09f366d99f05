#pragma once
// A pack: one zip of a label's assets, opened with libzip and checked whole before anything is
// read from it. A pack is refused (PackError "Pack `NAME`: ...") when libzip's consistency
// check fails, when it holds more than MAX_ENTRIES entries, an entry over MAX_ENTRY_BYTES, or
// an entry name that is empty, absolute, holds a ".." segment, a backslash or a NUL. Reading
// an entry refuses data longer than the entry declares.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace folio::Platform {

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A relative path of plain segments: not empty, no leading "/", no "." or ".." segment, no
// empty segment, no backslash, no NUL.
bool IsSafeEntryName(std::string_view name);

class PackFile {
public:
    static constexpr size_t MAX_ENTRIES = 10'000;
    static constexpr uint64_t MAX_ENTRY_BYTES = uint64_t{64} << 20;

    // The pack in memory (kept by the object) or on disk (mapped, read through the page
    // cache). Raise PackError.
    static std::unique_ptr<PackFile> OpenBytes(std::string name, std::shared_ptr<const std::string> bytes);
    static std::unique_ptr<PackFile> OpenFile(std::string name, const std::filesystem::path& path);
    // The whole pack as stored.
    std::string_view data() const { return data_; }
    ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<std::string>& entryNames() const { return names_; }
    bool Contains(std::string_view entry) const { return index_.find(std::string(entry)) != index_.end(); }
    // The entry's bytes. Raises PackError naming the pack and the entry.
    std::vector<uint8_t> Read(std::string_view entry) const;
    // Reads into `out` (resized to the entry's size), reusing its storage.
    void ReadInto(std::string_view entry, std::vector<uint8_t>& out) const;
    // Reads every entry once (sizes and checksums), as a pack is checked before it is used.
    void VerifyAllEntries() const;

private:
    PackFile(std::string name, std::shared_ptr<const void> owner, std::string_view data);
    static std::unique_ptr<PackFile> Open(std::string name, std::shared_ptr<const void> owner, std::string_view data);
    void CheckEntries();
    [[noreturn]] void Fail(std::string_view entry, std::string_view why) const;

    std::string name_;
    std::shared_ptr<const void> owner_;
    std::string_view data_;
    void* archive_ = nullptr;
    std::vector<std::string> names_;
    std::vector<uint64_t> sizes_;
    std::unordered_map<std::string, uint64_t> index_;
};

}  // namespace folio::Platform
