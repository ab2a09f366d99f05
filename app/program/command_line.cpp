/*
 * Turns the argument list and a few environment variables into one checked options value, or into
 * the exit status to end with. Parsing first collects raw values, then the checks run in order and
 * stop at the first problem, so a user sees one reason at a time. Values that need a check or a
 * fallback go into local optionals and are copied to the result near the end; plain flags are
 * written to it directly. The environment and both streams are passed in, so the process's own are
 * not touched here.
 */
#include "app/program/command_line.h"

#include <CLI/CLI.hpp>

#include "gameserver/id_token_verifier.h"

namespace folio::App {
namespace {

constexpr const char* PROGRAM = "folio";

// Gives back the usage status so that a check can print its reason and leave the parser in one
// return statement; the int becomes the status side of the variant.
int Refuse(std::ostream& err, const std::string& why) {
    err << PROGRAM << ": " << why << '\n';
    return EXIT_USAGE;
}

}  // namespace

bool IsServerUrl(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else {
        return false;
    }
    const size_t slash = rest.find('/');
    if (slash == 0 || slash == std::string_view::npos) {
        return false;
    }
    // A query or fragment would put text after the path, and white space has no place in a base
    // URL.
    if (rest.find_first_of("?# \t\r\n") != std::string_view::npos) {
        return false;
    }
    std::string_view path = rest.substr(slash);
    // Only one slash is dropped, so "/novels//" is refused.
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    // The slash before the word makes it a whole path segment: "/mynovels" does not pass.
    return path == "/novels" || path.ends_with("/novels");
}

// The letters are compared with 'a' to 'z' directly, so the result does not depend on the locale.
// "en" passes; "EN" and "pt-BR" do not.
bool IsLanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 3) {
        return false;
    }
    for (char c : code) {
        if (c < 'a' || c > 'z') {
            return false;
        }
    }
    return true;
}

std::variant<FolioOptions, int> ParseFolioCommandLine(const std::vector<std::string>& arguments,
                                                      const Environment& environment, std::ostream& out,
                                                      std::ostream& err) {
    FolioOptions options;
    CLI::App app{"Folio: read interactive stories", PROGRAM};
    // Optionals keep a flag that was not given apart from one given an empty value, which the
    // checks below refuse.
    std::optional<std::string> server;
    std::optional<std::string> content;
    std::optional<std::string> dataDir;
    std::optional<std::string> cacheDir;
    std::optional<std::string> size;
    std::optional<std::string> screenshots;
    // Has no default here, so that "--chapters 1" without --autoplay is still noticed and refused.
    std::optional<int32_t> chapters;
    app.add_option("--server", server, "The game server's base URL (http or https, ending in \"novels\")");
    app.add_option("--content", content, "The embedded game server's content folder");
    app.add_option("--data-dir", dataDir, "Where the reader keeps its data");
    app.add_option("--cache-dir", cacheDir, "Where the reader keeps downloaded files");
    app.add_flag("--headless", options.headless, "No window: offscreen video, no sound (needs --autoplay)");
    app.add_option("--size", size, "Window size in pixels, WxH, each 160 to 8192");
    app.add_flag("--autoplay", options.autoplay, "Read by itself and print one JSON line per event");
    app.add_flag("--watch-ads", options.watchAds, "Autoplay watches a gems video before the novel and every card to its end (needs --autoplay)");
    app.add_option("--screenshots", screenshots, "Write a PNG of every screen and page (needs --autoplay)");
    app.add_option("--chapters", chapters, "Chapters autoplay reads (at least 1, default 1; needs --autoplay)");
    app.add_option("--novel", options.novel, "The novel to read (autoplay) or whose window the menu opens");
    app.add_option("--language", options.language, "The device language, 2 or 3 lowercase letters");
    std::optional<std::string> oidcIssuer;
    std::optional<std::string> oidcClientId;
    app.add_option("--oidc-issuer", oidcIssuer,
                   "OpenID Connect issuer accounts sign in with (https, or http on 127.0.0.1; default: "
                   "FOLIO_OIDC_ISSUER); the embedded game server trusts it too");
    app.add_option("--oidc-client-id", oidcClientId, "The reader's OAuth client id at that issuer (default: "
                                                     "FOLIO_OIDC_CLIENT_ID)");

    // CLI11's parse for a vector takes the arguments from the back, so they must be handed over in
    // reverse order.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        app.exit(e, out, err);
        return EXIT_DONE;
    } catch (const CLI::ParseError& e) {
        app.exit(e, out, err);
        return EXIT_USAGE;
    }

    if (!server) {
        // The variable counts only when the flag is missing, and an empty one counts as unset. The
        // two sources have separate messages, so the user knows which one to correct.
        if (auto fromEnvironment = environment(SERVER_URL_VARIABLE); fromEnvironment && !fromEnvironment->empty()) {
            server = fromEnvironment;
            if (!IsServerUrl(*server)) {
                return Refuse(err, std::string(SERVER_URL_VARIABLE) + " " + *server +
                                       ": not an http or https URL ending in \"novels\"");
            }
        }
    } else if (!IsServerUrl(*server)) {
        return Refuse(err, "--server " + *server + ": not an http or https URL ending in \"novels\"");
    }
    // Runs after the environment was read, so a server named only by the variable conflicts with
    // --content too.
    if (server && content) {
        return Refuse(err, "--content is for the embedded game server, not for " + *server);
    }
    if (size) {
        options.size = ParseWindowSize(*size);
        if (!options.size) {
            return Refuse(err, "--size " + *size + ": not WxH with each between 160 and 8192 pixels");
        }
    }
    if (options.headless && !options.autoplay) {
        return Refuse(err, "--headless needs --autoplay");
    }
    if (options.watchAds && !options.autoplay) {
        return Refuse(err, "--watch-ads needs --autoplay");
    }
    if (screenshots && !options.autoplay) {
        return Refuse(err, "--screenshots needs --autoplay");
    }
    if (chapters && !options.autoplay) {
        return Refuse(err, "--chapters needs --autoplay");
    }
    if (chapters && *chapters < 1) {
        return Refuse(err, "--chapters " + std::to_string(*chapters) + ": at least 1");
    }
    if (options.language && !IsLanguageCode(*options.language)) {
        return Refuse(err, "--language " + *options.language + ": not 2 or 3 lowercase letters");
    }
    if (options.novel && options.novel->empty()) {
        return Refuse(err, "--novel: the key is empty");
    }
    // The pointers let one loop check four optionals; folders that were not given are skipped.
    for (const auto* folder : {&content, &dataDir, &cacheDir, &screenshots}) {
        if (*folder && (*folder)->empty()) {
            return Refuse(err, "a folder flag was given an empty path");
        }
    }
    // Each value falls back by itself, so the issuer may come from a flag and the client id from
    // the environment. A flag given as empty is not replaced and is refused below.
    for (auto [flag, variable] : {std::pair{&oidcIssuer, "FOLIO_OIDC_ISSUER"}, {&oidcClientId, "FOLIO_OIDC_CLIENT_ID"}}) {
        if (!*flag) {
            if (auto fromEnvironment = environment(variable); fromEnvironment && !fromEnvironment->empty()) {
                *flag = fromEnvironment;
            }
        }
    }
    // Neither value means no sign-in settings; one without the other is an error.
    if (oidcIssuer || oidcClientId) {
        if (!oidcIssuer || !oidcClientId || oidcIssuer->empty() || oidcClientId->empty()) {
            return Refuse(err, "OpenID Connect sign-in needs both --oidc-issuer and --oidc-client-id");
        }
        if (!GameServer::IdTokenVerifier::AllowedUrl(*oidcIssuer)) {
            return Refuse(err, "--oidc-issuer " + *oidcIssuer + ": not https (or http on 127.0.0.1)");
        }
        options.signIn = SignInSettings{*oidcIssuer, *oidcClientId};
    }
    options.server = server;
    if (content) {
        options.content = *content;
    }
    if (dataDir) {
        options.dataDir = *dataDir;
    }
    if (cacheDir) {
        options.cacheDir = *cacheDir;
    }
    if (screenshots) {
        options.screenshots = *screenshots;
    }
    // By now a given count is known to be at least 1.
    options.chapters = chapters.value_or(1);
    return options;
}

}  // namespace folio::App
