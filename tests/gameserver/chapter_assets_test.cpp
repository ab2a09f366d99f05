// Chapter assets on the server: the catalog a chapter's path leads to, the packs beside it
// (the same bytes on every start), assets/ files only inside packs, and every fault in the
// asset folders refused at start with the file named.

#include <zip.h>

#include <gtest/gtest.h>


#include "gameserver/chapter_assets.h"
#include "gameserver/content.h"
#include "gameserver/crypto.h"
#include "tests/gameserver/game_server_fixture.h"
#include "tests/support/source_tree.h"

namespace folio::testing {
namespace {

// The picture path is relative to the label's folder, not to this file: in label "a" it means
// assets/a/images/keeper/neutral.png, which SmallAssets supplies.
constexpr const char* KEEPER = R"({"name": "keeper", "children": [
    {"name": "face_neutral", "components": [{"type": "Image", "picture": "images/keeper/neutral.png"}]}]})";

// A valid tree with two labels, the novel "a" and "common". The media files hold plain text, which
// works because loading and packing do not decode them, and it makes the packed bytes easy to
// compare.
std::map<std::string, std::string> SmallAssets() {
    return {
        {"assets/a/backgrounds/harbor.png", "PNG harbor"},
        {"assets/a/figures/keeper.prefab.json", KEEPER},
        {"assets/a/images/keeper/neutral.png", "PNG face"},
        {"assets/common/effects/rain.prefab.json", R"({"name": "rain"})"},
        {"assets/common/sounds/wind.ogg", "OGG wind"},
    };
}

struct ZipEntryInfo {
    std::string name;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    std::string bytes;
};

// The entries of a zip held in memory, opened with libzip's consistency check.
std::vector<ZipEntryInfo> ReadZip(const std::string& bytes) {
    // The third argument 0 leaves the buffer with the caller, so bytes must outlive the archive.
    // Opening takes over the source only on success, which is why the failure branch frees it and
    // the normal path does not.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_CHECKCONS | ZIP_RDONLY, &error)
                            : nullptr;
    std::vector<ZipEntryInfo> entries;
    if (!archive) {
        ADD_FAILURE() << "not a zip: " << zip_error_strerror(&error);
        zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_index(archive, index, 0, &stat);
        // stat.size is the uncompressed size, and reading with flags 0 unpacks the entry. The
        // bytes are thus the original file's, whatever the method.
        ZipEntryInfo entry{stat.name, stat.comp_method, 0, 0, std::string(stat.size, '\0')};
        zip_file_t* file = zip_fopen_index(archive, index, 0);
        EXPECT_EQ(zip_fread(file, entry.bytes.data(), stat.size),
                  static_cast<zip_int64_t>(stat.size));
        zip_fclose(file);
        entries.push_back(std::move(entry));
    }
    // Closes the archive without writing and releases the source with it.
    zip_discard(archive);
    zip_error_fini(&error);
    // The times as written, from the central directory (libzip reads them in local time).
    const auto u16 = [&](size_t at) {
        return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                     static_cast<uint8_t>(bytes[at + 1]) << 8);
    };
    // The end record is 22 bytes long when the archive has no comment, so it is found by counting
    // back from the end; an archive comment would break this. Its bytes 16 to 19 hold the offset
    // of the central directory.
    const size_t end = bytes.size() - 22;
    size_t at = u16(end + 16) | static_cast<size_t>(u16(end + 18)) << 16;
    // Index order in libzip is the order of the central directory, so entries and headers can be
    // walked together. Each header has 46 fixed bytes followed by the name, extra field and
    // comment, whose lengths stand at 28, 30 and 32. The signature check catches a wrong step.
    for (ZipEntryInfo& entry : entries) {
        EXPECT_EQ(bytes.substr(at, 4), std::string("PK\1\2", 4));
        entry.dosTime = u16(at + 12);
        entry.dosDate = u16(at + 14);
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return entries;
}

// Serves the small content together with the small assets. SetUp replaces the base version,
// because the files have to be on disk before the server starts: the asset folders are read and
// packed at start.
class ChapterAssetsServerTest : public GameServerTest {
protected:
    void SetUp() override {
        dir = MakeTempDir();
        WriteFiles(dir / "content", SmallContent());
        WriteFiles(dir / "content", SmallAssets());
        StartServer();
    }

    // The body of a GET under the base URL, expecting 200.
    std::string Fetch(const std::string& relative) {
        auto result = Get(std::string(GameServer::GameServer::BASE_PATH) + "/" + relative);
        EXPECT_TRUE(result && result->status == 200) << relative;
        // The expectation above does not stop the function, so a failed request must not be
        // dereferenced here.
        return result ? result->body : std::string();
    }

    // The chapter's folder as a client builds it from the chapter record.
    std::string ChapterFolder(const std::string& novel) {
        const Json user = SignIn(1);
        const Json chapter = Ok("chapter", With(user, {{"novel", novel}}));
        // The record's path ends with the chapter number, as in "assets/a/1", and the client adds
        // the rest to get "assets/a/1/1/Android/".
        return chapter["path"].get<std::string>() + "/1/Android/";
    }
};

TEST_F(ChapterAssetsServerTest, TheChapterPathLeadsToTheCatalogWithItsPacksBeside) {
    const std::string folder = ChapterFolder("a");
    EXPECT_EQ(folder, "assets/a/1/1/Android/");
    const Json catalog = Json::parse(Fetch(folder + "catalog.json"));
    ASSERT_EQ(catalog["format"], 1);
    ASSERT_EQ(catalog["packs"].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Json& pack = catalog["packs"][i];
        EXPECT_EQ(pack["label"], i == 0 ? "a" : "common") << "the novel's label comes first";
        const std::string file = pack["file"].get<std::string>();
        const std::string prefix = pack["label"].get<std::string>() + "-";
        EXPECT_TRUE(file.starts_with(prefix) && file.ends_with(".zip")) << file;
        // Cuts the hash out between the label and the suffix: "a-" plus 16 digits plus ".zip" is
        // 22 characters, and 22 - 2 - 4 = 16. The digits are the start of the pack's full SHA-256,
        // so new contents bring a new file name.
        const std::string hash = file.substr(prefix.size(), file.size() - prefix.size() - 4);
        EXPECT_EQ(hash.size(), 16u) << file;
        EXPECT_TRUE(pack["sha256"].get<std::string>().starts_with(hash)) << "named by its hash";
        const std::string bytes = Fetch(folder + file);
        EXPECT_EQ(pack["size"], bytes.size());
        EXPECT_EQ(pack["sha256"], GameServer::Sha256Hex(bytes));
    }
    // An address is the label and the path without its suffix, while "entry" is the path inside
    // the pack, without the label. "pack" is an index into this catalog's own list of packs.
    const Json expected = Json::parse(R"([
        {"address": "a/backgrounds/harbor", "type": "sprite", "pack": 0, "entry": "backgrounds/harbor.png"},
        {"address": "a/figures/keeper", "type": "prefab", "pack": 0, "entry": "figures/keeper.prefab.json"},
        {"address": "common/effects/rain", "type": "prefab", "pack": 1, "entry": "effects/rain.prefab.json"},
        {"address": "common/sounds/wind", "type": "audio", "pack": 1, "entry": "sounds/wind.ogg"}])");
    EXPECT_EQ(catalog["assets"], expected) << "pictures under images/ are packed, not listed";
    // Member order as the format writes it.
    EXPECT_EQ(Fetch(folder + "catalog.json").substr(0, 30), R"({"format":1,"packs":[{"file":")");
}

TEST_F(ChapterAssetsServerTest, PacksSortTheirEntriesStoreMediaAndDeflateSceneObjects) {
    const Json catalog = Json::parse(Fetch("assets/a/2/1/Android/catalog.json"));
    // Pack 0 is the novel's own. Chapter 2 is asked for here, where other tests use chapter 1.
    const auto entries =
        ReadZip(Fetch("assets/a/2/1/Android/" + catalog["packs"][0]["file"].get<std::string>()));
    ASSERT_EQ(entries.size(), 3u);
    // The order is by entry name. Media are stored as they are and only the scene object is
    // deflated.
    const std::vector<std::pair<std::string, uint16_t>> expected{
        {"backgrounds/harbor.png", ZIP_CM_STORE},
        {"figures/keeper.prefab.json", ZIP_CM_DEFLATE},
        {"images/keeper/neutral.png", ZIP_CM_STORE}};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].method, expected[i].second) << entries[i].name;
        EXPECT_EQ(entries[i].dosTime, 0) << "fixed times";
        // A DOS date packs years since 1980, month and day as year * 512 + month * 32 + day, so 1
        // January 1980 is 0 + 32 + 1 = 33.
        EXPECT_EQ(entries[i].dosDate, 33) << "1980-01-01";
        EXPECT_EQ(entries[i].bytes, SmallAssets()["assets/a/" + entries[i].name]);
    }
}

TEST_F(ChapterAssetsServerTest, APackCanBeFetchedInRanges) {
    const std::string folder = "assets/a/1/1/Android/";
    const Json catalog = Json::parse(Fetch(folder + "catalog.json"));
    const std::string pack = folder + catalog["packs"][0]["file"].get<std::string>();
    const std::string whole = Fetch(pack);
    const std::string path = std::string(GameServer::GameServer::BASE_PATH) + "/" + pack;
    // Both ends of an HTTP range are included: 4-9 is six bytes, the same as substr(4, 6). A
    // server that ignored the header would answer 200 with the whole pack.
    auto part = http->Get(path.c_str(), httplib::Headers{{"Range", "bytes=4-9"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, whole.substr(4, 6));
    EXPECT_EQ(whole.substr(0, 4), std::string("PK\3\4", 4));
}

TEST_F(ChapterAssetsServerTest, ANovelWithoutAssetsGetsCommonOnly) {
    const Json catalog = Json::parse(Fetch("assets/b/1/1/Android/catalog.json"));
    ASSERT_EQ(catalog["packs"].size(), 1u);
    EXPECT_EQ(catalog["packs"][0]["label"], "common");
    EXPECT_EQ(catalog["assets"].size(), 2u);
    // The common pack is index 0 here, though it is index 1 for novel "a". Clients must go by the
    // index in the catalog they hold.
    EXPECT_EQ(catalog["assets"][0]["pack"], 0);
}

TEST_F(ChapterAssetsServerTest, AssetFilesLeaveOnlyInsidePacks) {
    const Json catalog = Json::parse(Fetch("assets/a/1/1/Android/catalog.json"));
    const std::string commonPack = catalog["packs"][1]["file"];
    // Besides the source files themselves, this tries near misses of valid addresses: another
    // chapter, version, platform or novel, a pack name with one letter too many or without its
    // hash, and a path climbing out with "..". Each gets a plain 404.
    for (const std::string& path : std::vector<std::string>{
             "assets/a/backgrounds/harbor.png", "assets/common/sounds/wind.ogg",
          "assets/a/images/keeper/neutral.png", "catalog.json", "assets/a/3/1/Android/catalog.json",
          "assets/a/1/2/Android/catalog.json", "assets/a/1/1/iOS/catalog.json",
          "assets/c/1/1/Android/catalog.json", "assets/a/1/1/Android/" + commonPack + "x",
          "assets/a/1/1/Android/a.zip", "assets/a/1/1/Android/../../../backgrounds/harbor.png"}) {
        auto result = Get(std::string(GameServer::GameServer::BASE_PATH) + "/" + path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
}

TEST(ChapterAssetsTest, PacksAreTheSameBytesOnEveryStart) {
    const auto dir = MakeTempDir();
    WriteFiles(dir, SmallContent());
    WriteFiles(dir, SmallAssets());
    // Loads and packs everything afresh, as a server start does. The result is copied into strings
    // because content and assets end with the call; the packs come in catalog order with the
    // catalog last.
    const auto served = [&] {
        const GameServer::Content content = GameServer::LoadContent(dir);
        const GameServer::ChapterAssets assets(content);
        const std::string folder = GameServer::ChapterAssetPath("a", 1) + "/1/Android/";
        std::vector<std::pair<std::string, std::string>> files;
        const std::string catalog = *assets.Find(folder + "catalog.json")->bytes;
        const Json parsed = Json::parse(catalog);
        for (const Json& pack : parsed["packs"]) {
            const std::string file = pack["file"];
            files.emplace_back(file, *assets.Find(folder + file)->bytes);
        }
        files.emplace_back("catalog.json", catalog);
        return files;
    };
    const auto first = served();
    // Other file times and another time zone reach nothing in a pack.
    for (const auto& [path, _] : SmallAssets()) {
        // Fifty hours move both the date and the time of day, so either one leaking into a pack
        // would change its bytes.
        std::filesystem::last_write_time(
            dir / path, std::filesystem::last_write_time(dir / path) - std::chrono::hours(50));
    }
    const char* zone = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer hold after setenv.
    const std::string savedZone = zone ? zone : "";
    // This zone is 14 hours ahead of UTC, so a local time written into a pack would show. tzset
    // makes the C library take up the change.
    setenv("TZ", "Pacific/Kiritimati", 1);
    tzset();
    const auto second = served();
    // Restored before the checks, so a failed assertion cannot leave later tests in the wrong
    // zone. A variable that was unset is unset again, not set to an empty text.
    zone ? setenv("TZ", savedZone.c_str(), 1) : unsetenv("TZ");
    tzset();
    EXPECT_EQ(first, second);
    ASSERT_EQ(first.size(), 3u);

    WriteFiles(dir, {{"assets/a/backgrounds/harbor.png", "PNG harbor, redrawn"}});
    const auto changed = served();
    // Index 0 is the novel's pack and index 1 the common one. Comparing the whole pair for common
    // covers its name and its bytes, so a client can keep the pack it has.
    EXPECT_NE(changed[0].first, first[0].first) << "a changed pack gets a new name";
    EXPECT_EQ(changed[1], first[1]) << "common did not change";
    std::filesystem::remove_all(dir);
}

// Walks each chapter of the sample content and checks that its catalog exists, lists the novel's
// pack before the common one, and names packs that can be found with the size given.
TEST(ChapterAssetsTest, TheSampleIsPackedWithEveryChapterCatalog) {
    const auto sample = SampleContentDir();
    const GameServer::Content content = GameServer::LoadContent(sample);
    const GameServer::ChapterAssets assets(content);
    for (const auto& novel : content.novels) {
        for (const auto& chapter : novel.chapters) {
            const std::string folder =
                GameServer::ChapterAssetPath(novel.key, chapter.number) + "/1/Android/";
            const GameServer::ServedAsset* catalog = assets.Find(folder + "catalog.json");
            // Find returns null for an unknown path, so this has to stop the test before the
            // catalog is read.
            ASSERT_NE(catalog, nullptr) << folder;
            const Json parsed = Json::parse(*catalog->bytes);
            ASSERT_EQ(parsed["packs"].size(), 2u) << folder;
            EXPECT_EQ(parsed["packs"][0]["label"], novel.key);
            for (const Json& pack : parsed["packs"]) {
                const GameServer::ServedAsset* bytes = assets.Find(folder + pack["file"].get<std::string>());
                ASSERT_NE(bytes, nullptr);
                EXPECT_EQ(pack["size"], bytes->bytes->size());
                // The entries are not needed; the call is made for its checks, which open the pack
                // and read each entry in full.
                ReadZip(*bytes->bytes);
            }
        }
    }
    const std::string storm = *assets.Find("assets/harbor-light/2/1/Android/catalog.json")->bytes;
    EXPECT_NE(storm.find(R"("address":"harbor-light/backgrounds/storm")"), std::string::npos);
}

// One faulty asset tree: files are written over the valid one, and prepare, if set, makes what
// cannot be given as file contents, such as links.
struct Refusal {
    const char* what;
    std::map<std::string, std::string> files;
    std::string expected;  // in the message: the file named
    std::function<void(const std::filesystem::path&)> prepare = nullptr;
};

TEST(ChapterAssetsTest, FaultsInTheAssetFoldersAreRefusedAtStartNamingTheFile) {
    // One byte over the limit, the smallest size that must be refused.
    const std::string oversized(GameServer::MAX_PREFAB_BYTES + 1, ' ');
    // Each case adds one fault to a valid tree. Some clash with a file already there:
    // sounds/rain.ogg with common's rain effect, options/keeper with figures/keeper, and
    // harbor.jpg with harbor.png, where the message names the png although the jpg was added. The
    // fog effect uses a picture that exists, but only under "a". A bad folder is named itself,
    // without the file in it.
    const Refusal cases[] = {
        {"capital letters", {{"assets/a/backgrounds/Storm.png", "x"}},
         "assets/a/backgrounds/Storm.png"},
        {"space in a folder", {{"assets/a/my figures/x.prefab.json", R"({"name": "x"})"}},
         "assets/a/my figures"},
        {"unknown picture kind", {{"assets/a/backgrounds/storm.gif", "x"}},
         "assets/a/backgrounds/storm.gif"},
        {"sound among backgrounds", {{"assets/a/backgrounds/storm.ogg", "x"}},
         "assets/a/backgrounds/storm.ogg"},
        {"unknown file", {{"assets/a/notes.txt", "x"}}, "assets/a/notes.txt"},
        {"hidden file", {{"assets/common/.DS_Store", "x"}}, "assets/common/.DS_Store"},
        {"file outside a label", {{"assets/readme.md", "x"}}, "assets/readme.md"},
        {"folder of no novel", {{"assets/zz/x.prefab.json", R"({"name": "x"})"}}, "assets/zz"},
        {"a name of two kinds", {{"assets/a/sounds/rain.ogg", "x"}}, "assets/a/sounds/rain.ogg"},
        {"one name twice in a label", {{"assets/a/options/keeper.prefab.json", R"({"name": "k"})"}},
         "assets/a/options/keeper.prefab.json"},
        {"png and jpg of one background", {{"assets/a/backgrounds/harbor.jpg", "x"}},
         "assets/a/backgrounds/harbor.png"},
        {"scene object not JSON", {{"assets/a/figures/bad.prefab.json", "{"}},
         "assets/a/figures/bad.prefab.json"},
        {"scene object not an object", {{"assets/a/figures/bad.prefab.json", "[]"}},
         "assets/a/figures/bad.prefab.json"},
        {"node without a name",
         {{"assets/a/figures/bad.prefab.json", R"({"name": "x", "children": [{}]})"}},
         "assets/a/figures/bad.prefab.json"},
        {"picture missing from the label",
         {{"assets/a/figures/bad.prefab.json",
           R"({"name": "x", "components": [{"type": "Image", "picture": "images/none.png"}]})"}},
         "assets/a/figures/bad.prefab.json"},
        {"picture of another label",
         {{"assets/common/effects/fog.prefab.json",
           R"({"name": "x", "components": [{"type": "Image", "picture": "images/keeper/neutral.png"}]})"}},
         "assets/common/effects/fog.prefab.json"},
        {"oversized scene object", {{"assets/a/figures/big.prefab.json", oversized}},
         "assets/a/figures/big.prefab.json"},
        {"link leaving the folder", {},  "assets/a/backgrounds/out.png",
         [](const std::filesystem::path& root) {
             // The target lies beside the content folder but still inside the temporary directory,
             // so the final remove_all takes it away too.
             std::ofstream(root.parent_path() / "outside.png") << "x";
             std::filesystem::create_symlink(root.parent_path() / "outside.png",
                                             root / "assets/a/backgrounds/out.png");
         }},
        {"link to a private file of the folder", {}, "assets/a/figures/leak.prefab.json",
         [](const std::filesystem::path& root) {
             // The target path is inside the content folder but outside assets/, so staying within
             // the content root is not enough for a link.
             std::filesystem::create_symlink(root / "settings.json",
                                             root / "assets/a/figures/leak.prefab.json");
         }},
        {"link to a folder", {}, "assets/a/more",
         [](const std::filesystem::path& root) {
             // A link to a folder is refused even when it points at another folder under assets/.
             std::filesystem::create_directory_symlink(root / "assets/common",
                                                       root / "assets/a/more");
         }},
    };
    for (const Refusal& refusal : cases) {
        const auto dir = MakeTempDir();
        // One level below the temporary directory, which leaves room next to it for the link
        // target outside the content.
        const auto root = dir / "content";
        WriteFiles(root, SmallContent());
        WriteFiles(root, SmallAssets());
        // Written last, so a case can replace a valid file as well as add one.
        WriteFiles(root, refusal.files);
        if (refusal.prepare) {
            refusal.prepare(root);
        }
        try {
            GameServer::LoadContent(root);
            // Reached only if loading did not throw. An exception of another type is not caught
            // here and fails the test as well.
            ADD_FAILURE() << refusal.what << ": loaded";
        } catch (const GameServer::ContentError& e) {
            // The message has to begin with the path and ": ", so whoever reads it sees first
            // which file to mend.
            EXPECT_TRUE(std::string(e.what()).starts_with(refusal.expected + ": "))
                << refusal.what << ": " << e.what();
        }
        std::filesystem::remove_all(dir);
    }
}

TEST(ChapterAssetsTest, ALinkInsideTheFolderAndANovelOverridingCommonAreAccepted) {
    const auto dir = MakeTempDir();
    WriteFiles(dir, SmallContent());
    WriteFiles(dir, SmallAssets());
    // The novel's rain has the same kind and address ending as common's, which is an accepted
    // override. The refused sounds/rain.ogg above differs in being another kind.
    WriteFiles(dir, {{"assets/a/effects/rain.prefab.json", R"({"name": "rain, the novel's"})"}});
    // Link and target are in the same label, so the link is accepted and becomes an entry under
    // its own name.
    std::filesystem::create_symlink(dir / "assets/a/backgrounds/harbor.png",
                                    dir / "assets/a/backgrounds/pier.png");
    const GameServer::Content content = GameServer::LoadContent(dir);
    const GameServer::AssetLabel* label = content.FindAssetLabel("a");
    ASSERT_NE(label, nullptr);
    std::vector<std::string> entries;
    for (const auto& file : label->files) {
        entries.push_back(file.entry);
    }
    // The list is sorted by path, with the linked pier.png beside harbor.png. It holds just the
    // files under assets/a, since common's are a label of their own.
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "backgrounds/harbor.png", "backgrounds/pier.png",
                           "effects/rain.prefab.json", "figures/keeper.prefab.json",
                           "images/keeper/neutral.png"}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace folio::testing
