// Packs are refused whole, naming the pack and the entry, before anything is read from them.

#include "platform/assets/pack_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/zip_maker.h"

namespace folio::Platform {
namespace {

using testing::MakeZip;
using testing::Patch;
using testing::ZipEntry;

std::shared_ptr<const std::string> Shared(std::string bytes) { return std::make_shared<const std::string>(std::move(bytes)); }

// Sets the 4-byte little-endian value at `offset` after each occurrence of `signature`.
std::string PatchField(std::string bytes, uint32_t signature, size_t offset, uint32_t value) {
    // Lowest byte first, as zip stores numbers. The array has no terminating NUL, so the searches
    // below pass its length of 4.
    const char sig[4] = {static_cast<char>(signature), static_cast<char>(signature >> 8),
                         static_cast<char>(signature >> 16), static_cast<char>(signature >> 24)};
    for (size_t at = bytes.find(std::string(sig, 4)); at != std::string::npos; at = bytes.find(std::string(sig, 4), at + 4)) {
        for (int i = 0; i < 4; ++i) {
            // Writes the low byte first: 50 becomes the bytes 50, 0, 0, 0. The index is not
            // range-checked, so offset + 4 bytes must exist after each match.
            bytes[at + offset + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
        }
    }
    return bytes;
}

TEST(PackFileTest, ReadsStoredAndDeflatedEntries) {
    const std::string json = R"({"name": "x"})";
    auto pack = PackFile::OpenBytes("p.zip", Shared(MakeZip({{"images/a.png", "PNGDATA"}, {"x.prefab.json", json, true}})));
    EXPECT_EQ(pack->entryNames(), (std::vector<std::string>{"images/a.png", "x.prefab.json"}));
    EXPECT_TRUE(pack->Contains("images/a.png"));
    // "images" is only the leading part of an entry's name; Contains matches whole names.
    EXPECT_FALSE(pack->Contains("images"));
    // This entry was stored deflated, so equality with json shows that Read returns the unpacked
    // bytes.
    const auto bytes = pack->Read("x.prefab.json");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), json);
    EXPECT_NO_THROW(pack->VerifyAllEntries());
    try {
        pack->Read("nothing.png");
        ADD_FAILURE();
    } catch (const PackError& e) {
        EXPECT_STREQ(e.what(), "Pack `p.zip`: entry `nothing.png`: missing");
    }
}

TEST(PackFileTest, RefusesBadPacks) {
    const std::string good = MakeZip({{"a.txt", "hello"}, {"b/c.txt", "world"}});
    // A zip ends with the record that locates its central directory, at least 22 bytes long, so
    // losing 10 bytes breaks it.
    std::string truncated = good.substr(0, good.size() - 10);
    // The central directory's name differs from the local header's.
    std::string inconsistent = good;
    // The central directory follows the entries, so rfind hits its copy of the name. The
    // replacement has the same length, which keeps the offsets valid.
    inconsistent.replace(inconsistent.rfind("a.txt"), 5, "q.txt");
    const std::string deflated = MakeZip({{"long.txt", std::string(100, 'a'), true}});
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;  // the start of the error
    };
    // In the NUL row four bytes replace four, and the error prints the NUL as a space. The last
    // row sets the unpacked size to 50 in both the local and the central header, so the headers
    // agree with each other while the data inflates to 100 bytes.
    const std::vector<Case> cases = {
        {"not a zip", "hello, world", "Pack `t.zip`: not a readable zip"},
        {"empty file", "", "Pack `t.zip`: not a readable zip"},
        {"truncated", truncated, "Pack `t.zip`: not a readable zip"},
        {"inconsistent headers", inconsistent, "Pack `t.zip`: not a readable zip"},
        {"absolute name", MakeZip({{"/etc/passwd", "x"}}), "Pack `t.zip`: entry `/etc/passwd`: unsafe name"},
        {"parent segment", MakeZip({{"a/../../b", "x"}}), "Pack `t.zip`: entry `a/../../b`: unsafe name"},
        {"backslash", MakeZip({{"a\\b", "x"}}), "Pack `t.zip`: entry `a\\b`: unsafe name"},
        {"NUL", Patch(MakeZip({{"aZZb.png", "x"}}), "aZZb", std::string("a\0Zb", 4)), "Pack `t.zip`: entry `a Zb.png`: unsafe name"},
        {"longer than declared", PatchField(PatchField(deflated, 0x04034b50, 22, 50), 0x02014b50, 24, 50),
         "Pack `t.zip`: entry `long.txt`: "},
    };
    for (const Case& c : cases) {
        try {
            // Some faults may show on opening and others only when entries are unpacked, so both
            // steps run inside the try.
            PackFile::OpenBytes("t.zip", Shared(c.bytes))->VerifyAllEntries();
            ADD_FAILURE() << c.name << " accepted";
        } catch (const PackError& e) {
            // rfind with position 0 tests for a prefix; the last row leaves the end of its message
            // open.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

TEST(PackFileTest, RefusesPacksPastTheLimits) {
    std::vector<ZipEntry> many;
    // The <= is deliberate: it makes MAX_ENTRIES + 1 entries, one more than allowed.
    for (size_t i = 0; i <= PackFile::MAX_ENTRIES; ++i) {
        many.push_back({"e" + std::to_string(i), ""});
    }
    try {
        PackFile::OpenBytes("many.zip", Shared(MakeZip(many)));
        ADD_FAILURE() << "10,001 entries accepted";
    } catch (const PackError& e) {
        EXPECT_STREQ(e.what(), "Pack `many.zip`: more than 10000 entries");
    }
    // Zeros deflate to almost nothing, so the huge entry costs little to store.
    const std::string big = MakeZip({{"big.bin", std::string(PackFile::MAX_ENTRY_BYTES + 1, '\0'), true}});
    try {
        // Opening alone must refuse the pack, since VerifyAllEntries is not called. The entry is a
        // single byte over the limit.
        PackFile::OpenBytes("big.zip", Shared(big));
        ADD_FAILURE() << "an entry over 64 MiB accepted";
    } catch (const PackError& e) {
        EXPECT_STREQ(e.what(), "Pack `big.zip`: entry `big.bin`: larger than 64 MiB");
    }
}

TEST(PackFileTest, EntryNames) {
    struct Case {
        const char* name;
        bool safe;
    };
    // A trailing slash is accepted, as in "dir/", but an empty segment inside a name is not, as in
    // "a//b".
    const Case cases[] = {{"a.png", true},      {"images/keeper/face.png", true}, {"dir/", true},
                          {"", false},          {"/a", false},                    {"a//b", false},
                          {"./a", false},       {"a/..", false},                  {"..", false},
                          {"a\\b", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
    }
    // Needs an explicit length: as a plain C string in the table above, the name would end at the
    // NUL and be tested as "a".
    EXPECT_FALSE(IsSafeEntryName(std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace folio::Platform
