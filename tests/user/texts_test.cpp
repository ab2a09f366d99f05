/*
 * Checks text lookup, the built-in text tables with their language list, and the stored settings.
 * The lookup tests build a `Local` over small tables and then ask through the static `Tr`, so
 * whichever instance is alive at that moment decides the answer. The built-in tests load the real
 * tables and hold them against the key list below and against `languages.json`. The settings tests
 * write raw integers to a memory store before they construct `Settings`, then look at the getters,
 * the mixer, the scheduler double and the store.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "core/json.h"
#include "engine/audio.h"
#include "server/request_sender.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/unexpected_requests.h"
#include "user/languages_asset.h"
#include "user/local.h"
#include "user/settings.h"

namespace folio::testing {
namespace {

using Lang::Local;

// Local only sends through it when asked to load the server's texts.
std::vector<Local::LocalPair> Tables() {
    // "Only en" is missing from the Russian table on purpose: looking it up under "ru" shows
    // whether a single missing text is borrowed from English.
    return {{"en", R"({"Ok": "OK", "Start": "Start reading", "Only en": "E"})"},
            {"ru", R"({"Ok": "ОК", "Start": "Начать"})"}};
}

// The fallback picks a whole table. Device language "de" has no table here, so "en" is chosen and
// "Ok" gives the English text; an empty device language ends the same way.
TEST(LocalTest, TheDeviceLanguagePicksTheTableAndUnknownLanguagesFallBackToEnglish) {
    struct Case {
        const char* device;
        const char* table;
        const char* ok;
    };
    // The Russian "ОК" is written in Cyrillic letters, so it differs from the Latin "OK" although
    // both look alike. Retyping one with the other keyboard layout would break the comparison.
    const Case cases[] = {
        {"de", "en", "OK"}, {"ru", "ru", "ОК"}, {"en", "en", "OK"}, {"", "en", "OK"}};
    UnexpectedRequests sender;
    for (const Case& c : cases) {
        // Each pass destroys its `Local` at the closing brace, so the static lookup below reaches
        // the one built for this case.
        Local local(sender, Tables(), c.device);
        EXPECT_EQ(local.builtInLanguage(), c.table) << c.device;
        EXPECT_EQ(Local::Tr("Ok"), c.ok) << c.device;
    }
}

TEST(LocalTest, MissingKeysAreShownAsThemselvesAndEmptyKeysAsNothing) {
    // This must run before a `Local` exists in this test: with the Russian table in place the same
    // call would give the Cyrillic text instead of the key.
    EXPECT_EQ(Local::Tr("Ok"), "Ok");  // no instance
    UnexpectedRequests sender;
    Local local(sender, Tables(), "ru");
    EXPECT_EQ(Local::instance(), &local);
    EXPECT_EQ(Local::Tr("Not in any table"), "Not in any table");
    // The English table has "E" for this key, yet under "ru" the key itself comes back. The
    // English fallback applies to the choice of table, not to single texts.
    EXPECT_EQ(Local::Tr("Only en"), "Only en");
    EXPECT_EQ(Local::Tr(""), "");
    // An optional without a value counts as nothing to show, like the empty key, while one with a
    // value is looked up like a plain string.
    EXPECT_EQ(Local::Tr(std::optional<std::string>()), "");
    EXPECT_EQ(Local::Tr(std::optional<std::string>("Start")), "Начать");
}

TEST(LocalTest, ABrokenTableKeepsItsGoodTextsAndTheInstanceGoesWithTheComponent) {
    UnexpectedRequests sender;
    {
        // The number 3 is not a text, so "Bad" behaves like a missing key, while "Ok" from the
        // same table still works. The inner braces end this instance before the check for null.
        Local local(sender, {{"en", R"({"Ok": "OK", "Bad": 3})"}}, "en");
        EXPECT_EQ(Local::Tr("Ok"), "OK");
        EXPECT_EQ(Local::Tr("Bad"), "Bad");
    }
    EXPECT_EQ(Local::instance(), nullptr);
    // A table that does not parse must not make the constructor throw. It leaves no usable texts,
    // so the lookup below returns its key.
    Local unparsable(sender, {{"en", "{not json"}}, "en");
    EXPECT_EQ(Local::Tr("Ok"), "Ok");
}

// The keys the interface passes through the lookup; each must have a text in every table.
const char* const INTERFACE_KEYS[] = {"Ok",
                                      "Yes",
                                      "No",
                                      "Start",
                                      "Continue",
                                      "Select",
                                      "Take",
                                      "Completed",
                                      "Get gift",
                                      "Chapter {0}",
                                      "Chapter completed {0}",
                                      "Chapter complete gift {0} <sprite=1>",
                                      "Novel {0} (Chapter {1})",
                                      "Tap here for the menu",
                                      "Menu",
                                      "History",
                                      "Auto",
                                      "No pages read yet",
                                      "time {0} days",
                                      "Waiting for connection",
                                      "Notifications header",
                                      "Notification key restored",
                                      "Notification promotion",
                                      "Notification Rewarded_Gems ads ready",
                                      "Watch ads to get <sprite=1> {0}",
                                      "Ads next gems: {0}",
                                      "Ads attempts: {0}",
                                      "Show ads",
                                      "Wait for ads",
                                      "key advertising",
                                      "Ads wait for connection",
                                      "Ads wait for reward",
                                      "Invalid promocode",
                                      "This promo code is already activated",
                                      "This type of promo code is already activated",
                                      "You received for activating a promo code",
                                      "Promo reward btn",
                                      "Promo task link go",
                                      "Promo task link activate",
                                      "Promo task gems reward {0}",
                                      "Promo task gems reward {0} activated",
                                      "Promo task keys reward {0}",
                                      "Promo task keys reward {0} activated",
                                      "User ID: {0}",
                                      "Help window\nUser id: {0}",
                                      "Share title",
                                      "Share link text",
                                      "Google Sign In",
                                      "Google Sign Out",
                                      "The save is out of date, you will be returned to the menu",
                                      "Save: {0}\nSeason: {1}\nChapter: {2}\nPage: {3}",
                                      "Load save",
                                      "Delete save",
                                      "Are you sure you want to reset the novel?",
                                      "Are you sure you want to reset the chapter?",
                                      "Are you satisfied with your appearance?",
                                      "Go to link",
                                      "Copy error info",
                                      "Error title: Server",
                                      "Error info: Server",
                                      "Error title: User",
                                      "Error info: User",
                                      "Error title: Version",
                                      "Error info: Version",
                                      "Error title: FatalClient",
                                      "Error info: FatalClient",
                                      "Error title: Maintenance",
                                      "Error info: Maintenance",
                                      "Read novel error",
                                      "Ads not initialized",
                                      "Failed chapter file load"};

// Collects the distinct short brace groups of a text. Being a set, the result ignores order and
// repetition, so a translation may move a placeholder or use it twice and still compare equal.
std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> found;
    // The search resumes one character after the opening brace, not after the closing one. An
    // opening brace with no partner therefore adds nothing, and the loop still moves forward and
    // ends.
    for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        const size_t close = text.find('}', open);
        // The distance limit admits at most two characters between the braces: "{0}" has distance
        // 2 and "{10}" has 3, while "{name}" has 5 and is treated as ordinary text.
        if (close != std::string::npos && close - open <= 3) {
            found.insert(text.substr(open, close - open + 1));
        }
    }
    return found;
}

// Texts formatted with an argument their key does not show.
std::set<std::string> ExpectedPlaceholders(const std::string& key) {
    // Neither key contains a brace, so deriving the expectation from the key would give an empty
    // set and reject the argument their texts need.
    if (key == "Share link text" || key == "Error info: Maintenance") {
        return {"{0}"};
    }
    return Placeholders(key);
}

// Keys double as the specification of their arguments: "Novel {0} (Chapter {1})" demands exactly
// {0} and {1} from every table, in either order. A new interface key has to be added to the list
// above to be covered.
TEST(BuiltInTextsTest, EveryTableTranslatesEveryInterfaceKeyWithTheSamePlaceholders) {
    const auto tables = Lang::LoadTextTables(Lang::BuiltInTextsDirectory());
    std::set<std::string> languages;
    for (const auto& table : tables) {
        languages.insert(table.key);
    }
    // Without these two checks an empty result from the loader would let the test pass, since the
    // loop below would have nothing to go through.
    EXPECT_TRUE(languages.count("en"));
    EXPECT_TRUE(languages.count("ru"));
    for (const auto& table : tables) {
        const Json texts = Json::parse(table.file);
        ASSERT_TRUE(texts.is_object()) << table.key;
        for (const char* key : INTERFACE_KEYS) {
            // The next line reads the entry and needs it to exist, so a missing key ends the test
            // here, with the language and the key in the message.
            ASSERT_TRUE(texts.contains(key)) << table.key << ": " << key;
            const std::string text = texts[key].get<std::string>();
            EXPECT_FALSE(text.empty()) << table.key << ": " << key;
            EXPECT_EQ(Placeholders(text), ExpectedPlaceholders(key)) << table.key << ": " << key;
        }
    }
}

TEST(BuiltInTextsTest, TheLanguageListNamesEveryTableWithATranslatedName) {
    auto asset = Lang::LanguagesAsset::Load(Lang::BuiltInTextsDirectory() / "languages.json");
    const auto& languages = asset.languages();
    const auto tables = Lang::LoadTextTables(Lang::BuiltInTextsDirectory());
    // Equal sizes, together with the membership check in the loop, tie both sides: as long as the
    // table codes are distinct, no listed language can lack a table.
    ASSERT_EQ(languages.size(), tables.size());
    UnexpectedRequests sender;
    for (const auto& table : tables) {
        ASSERT_TRUE(languages.count(table.key)) << table.key;
        // The instance is built for the very language being checked, so its name is looked up in
        // that language's own table.
        Local local(sender, tables, table.key);
        const std::string& nameKey = languages.at(table.key).name;
        // A failed lookup returns the key, so a result that differs from the key shows that the
        // table holds a text for the name.
        EXPECT_NE(Local::Tr(nameKey), nameKey) << table.key;
    }
    EXPECT_EQ(languages.at("ru").key, "ru");
}

TEST(LanguagesAssetTest, EntriesWithoutAKeyAreSkippedAndTheFirstOfARepeatedCodeWins) {
    // Three entries carry two codes, which leaves two languages. The second "en" does not
    // overwrite the first, so the name stays "English".
    Lang::LanguagesAsset asset(
        {{"en", "English", ""}, {"en", "Second", ""}, {"de", "German", "de.png"}});
    EXPECT_EQ(asset.languages().size(), 2u);
    EXPECT_EQ(asset.languages().at("en").name, "English");
    EXPECT_EQ(asset.languages().at("de").icon, "de.png");
}

TEST(SettingsTest, SwitchesAreOnOnlyWhenStoredAsOne) {
    struct Case {
        std::optional<int32_t> stored;
        bool on;
    };
    // A missing value means on, but among stored values only 1 does. The rows with 2 and -1 rule
    // out a plain test for nonzero.
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {2, false}, {-1, false}};
    for (const Case& c : cases) {
        MemoryKeyValueStore store;
        if (c.stored) {
            store.SetInt("MusicEnabled", *c.stored);
            store.SetInt("NotifyEnabled", *c.stored);
        }
        // The mixer and the scheduler are optional for reading: with both null the getters still
        // answer from the store.
        User::Settings settings(store, nullptr, nullptr);
        EXPECT_EQ(settings.GetMusic(), c.on);
        EXPECT_EQ(settings.GetNotify(), c.on);
    }
}

TEST(SettingsTest, TextSpeedTakesOnlyTheFourSpeeds) {
    struct Case {
        std::optional<int32_t> stored;
        int32_t read;
    };
    // An unsupported value falls back to 20 and is not rounded to a neighbour: 33 gives 20, not
    // 40. A stored 0 is a real speed and must not be confused with a missing value.
    const Case cases[] = {{std::nullopt, 20}, {20, 20}, {40, 40}, {80, 80}, {0, 0}, {33, 20}, {-1, 20}};
    for (const Case& c : cases) {
        MemoryKeyValueStore store;
        if (c.stored) {
            store.SetInt("TextSpeed", *c.stored);
        }
        User::Settings settings(store, nullptr, nullptr);
        EXPECT_EQ(settings.GetTextSpeed(), c.read);
        // The static reader takes no settings object and must agree with the live instance.
        EXPECT_EQ(User::Settings::CurrentTextSpeed(), c.read);
    }
    EXPECT_EQ(User::Settings::CurrentTextSpeed(), 20);  // no settings instance
    MemoryKeyValueStore store;
    User::Settings settings(store, nullptr, nullptr);
    EXPECT_TRUE(settings.SetTextSpeed(80));
    // A refused speed must not touch the store, so the 80 written just before is still there
    // afterwards.
    EXPECT_FALSE(settings.SetTextSpeed(30));
    EXPECT_EQ(store.GetInt("TextSpeed", -1), 80);
}

TEST(SettingsTest, MusicSetsTheMixerAndNotificationsOffClearTheScheduled) {
    MemoryKeyValueStore store;
    store.SetInt("MusicEnabled", 0);
    Engine::AudioMixer mixer;
    mixer.AddGroup("Music", "Music");
    FakeNotificationScheduler scheduler;
    User::Settings settings(store, &mixer, &scheduler);
    EXPECT_EQ(User::Settings::instance(), &settings);
    // The stored switch reaches the mixer through `Start`: music stored as 0 puts the group at
    // -80, and switching it on later moves it to 0.
    settings.Start();
    EXPECT_EQ(mixer.GetFloat("Music"), -80.0f);
    settings.SetMusic(true);
    EXPECT_EQ(mixer.GetFloat("Music"), 0.0f);
    // The default of -5 is a value no switch writes, so getting 1 shows that the setter really
    // stored it.
    EXPECT_EQ(store.GetInt("MusicEnabled", -5), 1);

    settings.SetNotify(true);
    // Only switching notifications off clears the scheduled ones. Switching them on leaves the
    // counter at 0, and the following off raises it to 1.
    EXPECT_EQ(scheduler.clears, 0);
    settings.SetNotify(false);
    EXPECT_EQ(scheduler.clears, 1);
    EXPECT_EQ(store.GetInt("NotifyEnabled", -5), 0);
    EXPECT_FALSE(settings.GetNotify());
}

}  // namespace
}  // namespace folio::testing
