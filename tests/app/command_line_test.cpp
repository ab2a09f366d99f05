// The `folio` command line: what it takes and, as a table, what it refuses with status 2.
#include "app/program/command_line.h"

#include <map>
#include <sstream>

#include <gtest/gtest.h>

namespace folio::App {
namespace {

// What one parse leaves behind: `result` holds either the options or the status to exit with,
// never both, and the text written to the two streams is copied out so that a test can check it
// after the streams are gone.
struct Parsed {
    std::variant<FolioOptions, int> result;
    std::string out;
    std::string err;
};

// Variables come from the `environment` map through a lookup handed to the parser, so a case
// states the ones it relies on. With the default empty map each lookup answers nullopt. The lookup
// holds the map by reference, which is enough for the length of this call.
Parsed Parse(const std::vector<std::string>& arguments, std::map<std::string, std::string> environment = {}) {
    std::ostringstream out;
    std::ostringstream err;
    auto result = ParseFolioCommandLine(
        arguments,
        [&environment](std::string_view name) -> std::optional<std::string> {
            // The map's default ordering compares only std::string keys, so the view has to be
            // turned into a string before the search.
            auto found = environment.find(std::string(name));
            // The optional type is spelled out because nullopt and a plain string have no common
            // type for the conditional. A variable present with an empty value comes back as an
            // empty string, distinct from an absent one.
            return found == environment.end() ? std::nullopt : std::optional<std::string>(found->second);
        },
        out, err);
    return {std::move(result), out.str(), err.str()};
}

TEST(FolioCommandLine, TakesEveryFlagWithItsValue) {
    const Parsed parsed = Parse({"--headless", "--autoplay", "--chapters", "2", "--screenshots", "shots", "--size",
                                 "480x960", "--novel", "harbor-light", "--language", "ru", "--data-dir", "d",
                                 "--cache-dir", "c", "--content", "content/sample"});
    // Stops the test here on a refusal, printing the parser's own message; std::get below would
    // otherwise throw on the wrong alternative.
    ASSERT_TRUE(std::holds_alternative<FolioOptions>(parsed.result)) << parsed.err;
    const auto& options = std::get<FolioOptions>(parsed.result);
    EXPECT_TRUE(options.headless);
    EXPECT_TRUE(options.autoplay);
    EXPECT_EQ(options.chapters, 2);
    EXPECT_EQ(options.screenshots, std::filesystem::path("shots"));
    // Must be an ASSERT: the next lines dereference the optional.
    ASSERT_TRUE(options.size);
    EXPECT_EQ(options.size->width, 480);
    EXPECT_EQ(options.size->height, 960);
    EXPECT_EQ(options.novel, "harbor-light");
    EXPECT_EQ(options.language, "ru");
    EXPECT_EQ(options.dataDir, std::filesystem::path("d"));
    EXPECT_EQ(options.cacheDir, std::filesystem::path("c"));
    EXPECT_EQ(options.content, std::filesystem::path("content/sample"));
    EXPECT_FALSE(options.server);
}

// Three sources in turn: the variable alone, the flag with the variable also set, and neither. The
// flag's address is expected back unchanged, its trailing slash included.
TEST(FolioCommandLine, TheServerComesFromTheFlagOverTheEnvironment) {
    const Parsed fromEnvironment = Parse({}, {{"FOLIO_SERVER_URL", "https://example.org/novels"}});
    ASSERT_TRUE(std::holds_alternative<FolioOptions>(fromEnvironment.result));
    EXPECT_EQ(std::get<FolioOptions>(fromEnvironment.result).server, "https://example.org/novels");
    const Parsed fromFlag =
        Parse({"--server", "http://127.0.0.1:8080/a/novels/"}, {{"FOLIO_SERVER_URL", "https://example.org/novels"}});
    ASSERT_TRUE(std::holds_alternative<FolioOptions>(fromFlag.result));
    EXPECT_EQ(std::get<FolioOptions>(fromFlag.result).server, "http://127.0.0.1:8080/a/novels/");
    const Parsed none = Parse({});
    ASSERT_TRUE(std::holds_alternative<FolioOptions>(none.result));
    EXPECT_FALSE(std::get<FolioOptions>(none.result).server);
    // Without `--chapters` the count is 1, not 0 or unset.
    EXPECT_EQ(std::get<FolioOptions>(none.result).chapters, 1);
}

TEST(FolioCommandLine, SignInSettingsFromTheFlagsOverTheEnvironment) {
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::string> environment;
        // nullopt means that no sign-in settings are expected at all; `clientId` is then not
        // compared.
        std::optional<std::string> issuer;
        std::string clientId;
    };
    const std::map<std::string, std::string> environment{{"FOLIO_OIDC_ISSUER", "https://accounts.example.org"},
                                                         {"FOLIO_OIDC_CLIENT_ID", "folio-env"}};
    // Flag and variable are weighed for each setting separately: in the last row the client id
    // comes from the flag while the issuer still comes from the environment.
    const Case cases[] = {
        {{}, {}, std::nullopt, ""},
        {{}, environment, "https://accounts.example.org", "folio-env"},
        {{"--oidc-issuer", "http://127.0.0.1:5556", "--oidc-client-id", "folio-reader"}, environment,
         "http://127.0.0.1:5556", "folio-reader"},
        {{"--oidc-client-id", "folio-reader"}, environment, "https://accounts.example.org", "folio-reader"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments, c.environment);
        ASSERT_TRUE(std::holds_alternative<FolioOptions>(parsed.result)) << parsed.err;
        const auto& signIn = std::get<FolioOptions>(parsed.result).signIn;
        // Once this holds, a present `signIn` also means a present `c.issuer`, so dereferencing it
        // below is valid.
        ASSERT_EQ(signIn.has_value(), c.issuer.has_value());
        if (signIn) {
            EXPECT_EQ(signIn->issuer, *c.issuer);
            EXPECT_EQ(signIn->clientId, c.clientId);
        }
    }
}

TEST(FolioCommandLine, HelpIsStatusZero) {
    const Parsed parsed = Parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<int>(parsed.result));
    EXPECT_EQ(std::get<int>(parsed.result), 0);
    // Help goes to the output stream, whereas the refusals below must leave that stream empty.
    EXPECT_NE(parsed.out.find("--autoplay"), std::string::npos);
}

struct Refusal {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> environment;
    // A fragment that must occur somewhere in the error text, not the whole message, so wording
    // around it may change.
    std::string says;
};

TEST(FolioCommandLine, RefusesBadFlagsAndValuesWithStatusTwo) {
    const std::vector<Refusal> refusals = {
        {{"--no-such-flag"}, {}, "--no-such-flag"},
        {{"--server", "ftp://example.org/novels"}, {}, "--server"},
        {{"--server", "https://example.org/stories"}, {}, "--server"},
        {{"--server", "https://example.org/novels?x=1"}, {}, "--server"},
        {{"--server", "https:///novels"}, {}, "--server"},
        {{}, {{"FOLIO_SERVER_URL", "example.org/novels"}}, "FOLIO_SERVER_URL"},
        {{"--server", "https://example.org/novels", "--content", "c"}, {}, "--content"},
        {{"--content", "c"}, {{"FOLIO_SERVER_URL", "https://example.org/novels"}}, "--content"},
        {{"--headless"}, {}, "--headless needs --autoplay"},
        {{"--screenshots", "s"}, {}, "--screenshots needs --autoplay"},
        {{"--chapters", "2"}, {}, "--chapters needs --autoplay"},
        {{"--watch-ads"}, {}, "--watch-ads needs --autoplay"},
        {{"--autoplay", "--chapters", "0"}, {}, "at least 1"},
        {{"--autoplay", "--chapters", "two"}, {}, "--chapters"},
        {{"--size", "159x800"}, {}, "--size"},
        {{"--size", "800x8193"}, {}, "--size"},
        {{"--size", "800"}, {}, "--size"},
        {{"--size", "-800x900"}, {}, "--size"},
        {{"--size", "800x900x2"}, {}, "--size"},
        {{"--language", "EN"}, {}, "--language"},
        {{"--language", "e"}, {}, "--language"},
        {{"--language", "engl"}, {}, "--language"},
        {{"--novel", ""}, {}, "--novel"},
        {{"--data-dir", ""}, {}, "empty path"},
        {{"extra"}, {}, "extra"},
        {{"--oidc-issuer", "https://accounts.example.org"}, {}, "both --oidc-issuer and --oidc-client-id"},
        {{"--oidc-client-id", "folio-reader"}, {}, "both --oidc-issuer and --oidc-client-id"},
        {{}, {{"FOLIO_OIDC_CLIENT_ID", "folio-reader"}}, "both --oidc-issuer and --oidc-client-id"},
        {{"--oidc-issuer", "http://accounts.example.org", "--oidc-client-id", "r"}, {}, "not https"},
        {{"--oidc-issuer", "ftp://127.0.0.1", "--oidc-client-id", "r"}, {}, "not https"},
    };
    for (const Refusal& refusal : refusals) {
        // Labels a failure with the row's arguments. Rows that set only variables give an empty
        // label.
        std::string flags;
        for (const auto& argument : refusal.arguments) {
            flags += argument + " ";
        }
        const Parsed parsed = Parse(refusal.arguments, refusal.environment);
        // A row that parses successfully ends the whole test, since there is no status to read;
        // the EXPECT checks after it let the remaining rows run.
        ASSERT_TRUE(std::holds_alternative<int>(parsed.result)) << flags;
        EXPECT_EQ(std::get<int>(parsed.result), 2) << flags;
        EXPECT_NE(parsed.err.find(refusal.says), std::string::npos) << flags << ": " << parsed.err;
        EXPECT_TRUE(parsed.out.empty()) << flags;
    }
}

}  // namespace
}  // namespace folio::App
