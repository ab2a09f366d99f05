/*
 * Checks the parser that turns catalog JSON into packs and assets. One test reads a well-formed
 * catalog back field by field, the other feeds in faulty texts and compares the complete error
 * message. Catalog, Pack and Asset splice the JSON together from strings, so a case can replace
 * just the argument that should be wrong.
 */
#include "platform/assets/catalog_file.h"

#include <gtest/gtest.h>

#include <string>

namespace folio::Platform {
namespace {

// Has the form of a digest, 64 lower-case hex digits, which is what the parser asks for; no pack
// is opened here to compare it with.
const std::string SHA(64, 'a');

std::string Catalog(const std::string& packs, const std::string& assets, const std::string& format = "1") {
    return R"({"format": )" + format + R"(, "packs": [)" + packs + R"(], "assets": [)" + assets + "]}";
}
// The size is spliced in without quotes, so "-1" reaches the parser as the number -1 and not as a
// string.
std::string Pack(const std::string& file, const std::string& size = "10", const std::string& sha = SHA) {
    return R"({"file": ")" + file + R"(", "label": "harbor-light", "size": )" + size + R"(, "sha256": ")" + sha + R"("})";
}
// pack is an index into the packs array, also unquoted. The address is fixed, which is why the
// asset errors below name the same one.
std::string Asset(const std::string& type, const std::string& pack, const std::string& entry) {
    return R"({"address": "harbor-light/backgrounds/harbor", "type": ")" + type + R"(", "pack": )" + pack +
           R"(, "entry": ")" + entry + R"("})";
}

TEST(CatalogFileTest, ReadsPacksAndAssetsInOrder) {
    const CatalogFile c = ParseCatalogFile(
        "c", Catalog(Pack("harbor-light-1.zip") + "," + Pack("common-2.zip", "20"),
                     Asset("sprite", "0", "backgrounds/harbor.png") + "," + Asset("prefab", "1", "fx/wind.prefab.json")));
    ASSERT_EQ(c.packs.size(), 2u);
    EXPECT_EQ(c.packs[1].file, "common-2.zip");
    EXPECT_EQ(c.packs[1].size, 20u);
    EXPECT_EQ(c.packs[0].label, "harbor-light");
    ASSERT_EQ(c.assets.size(), 2u);
    EXPECT_EQ(c.assets[0].type, AssetType::Sprite);
    EXPECT_EQ(c.assets[1].type, AssetType::Prefab);
    EXPECT_EQ(c.assets[1].pack, 1u);
    EXPECT_EQ(c.assets[1].entry, "fx/wind.prefab.json");
    EXPECT_EQ(ParseCatalogFile("empty", Catalog("", "")).assets.size(), 0u);
}

TEST(CatalogFileTest, RefusesBadCatalogsNamingThem) {
    struct Case {
        std::string text;
        const char* message;
    };
    // An index must be below the number of packs: with one pack 0 is valid, and 1 is the first
    // value that names none.
    const Case cases[] = {
        {"{", "Catalog `c`: not a JSON object"},
        {Catalog("", "", "2"), "Catalog `c`: format is not 1"},
        {R"({"format": 1, "packs": {}})", "Catalog `c`: `packs` and `assets` must be arrays"},
        {Catalog(Pack("../up.zip"), ""), "Catalog `c`: pack 0: `file` is not a plain file name"},
        {Catalog(Pack("a/b.zip"), ""), "Catalog `c`: pack 0: `file` is not a plain file name"},
        {Catalog(Pack(".."), ""), "Catalog `c`: pack 0: `file` is not a plain file name"},
        {Catalog(Pack("p.zip", "-1"), ""), "Catalog `c`: pack `p.zip`: `size` is not a byte count"},
        {Catalog(Pack("p.zip", "10", "ABC"), ""), "Catalog `c`: pack `p.zip`: `sha256` is not 64 lower-case hex digits"},
        {Catalog(Pack("p.zip"), Asset("sprite", "1", "a.png")),
         "Catalog `c`: asset `harbor-light/backgrounds/harbor`: `pack` names no pack of the catalog"},
        {Catalog(Pack("p.zip"), Asset("texture", "0", "a.png")),
         "Catalog `c`: asset `harbor-light/backgrounds/harbor`: `type` is not sprite, audio or prefab"},
        {Catalog(Pack("p.zip"), Asset("sprite", "0", "../a.png")),
         "Catalog `c`: asset `harbor-light/backgrounds/harbor`: `entry` is not a safe path"},
    };
    for (const Case& c : cases) {
        try {
            ParseCatalogFile("c", c.text);
            // Reached only if nothing was thrown. An exception of another type is not caught below
            // and fails the test as well.
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const CatalogError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
}

}  // namespace
}  // namespace folio::Platform
