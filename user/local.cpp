/*
 * Holds the table of interface texts and answers lookups through a static pointer to the newest
 * instance. The table is built in layers: a built-in table fills it first, then the server's
 * answer overwrites single keys. Rebase empties the whole table, so it has to run before
 * LoadLanguage for the server's texts to stay on top. The free functions at the end read the
 * built-in tables from disk in the form the constructor takes.
 */
#include "user/local.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/log.h"

namespace folio::Lang {
namespace {

Local* g_instance = nullptr;

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

Local::Local(Server::IRequestSender& requests, std::vector<LocalPair> defaultLocals,
             std::string_view deviceLanguage)
    : requests_(requests), defaultLocals_(std::move(defaultLocals)), deviceLanguage_(deviceLanguage) {
    g_instance = this;
    // Reads the members, since the parameter has already been moved from.
    LoadBuiltIn(defaultLocals_, deviceLanguage_);
}

// Drops the server's texts too; until the next successful LoadLanguage only built-in texts are
// shown.
void Local::Rebase(const std::optional<std::string>& language) {
    local_.clear();
    // Without any built-in table (tools, tests) the table is the server's alone; that was
    // reported when the texts were made.
    if (defaultLocals_.empty()) {
        return;
    }
    // Cleared first because LoadBuiltIn leaves it alone when no table fits, and the old code would
    // then remain.
    builtInLanguage_.clear();
    LoadBuiltIn(defaultLocals_, language && !language->empty() ? std::string_view(*language)
                                                                : std::string_view(deviceLanguage_));
}

Local::~Local() {
    // A newer instance may have taken the pointer over; destroying the older one must not take it
    // away.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Local* Local::instance() {
    return g_instance;
}

// Adds one built-in table to local_ without clearing it. With tables "de" and "en", asking for
// "fr" loads "en", and builtInLanguage_ then reads "en", not "fr".
void Local::LoadBuiltIn(const std::vector<LocalPair>& tables, std::string_view language) {
    auto find = [&tables](std::string_view code) {
        return std::find_if(tables.begin(), tables.end(),
                            [code](const LocalPair& pair) { return pair.key == code; });
    };
    auto table = find(language);
    if (table == tables.end()) {
        table = find(DEFAULT_LANGUAGE);
    }
    if (table == tables.end()) {
        Log::Error("No built-in interface texts for \"" + std::string(DEFAULT_LANGUAGE) + "\"");
        return;
    }
    // Set before parsing, so it names the chosen table even when its JSON turns out to be
    // unusable.
    builtInLanguage_ = table->key;
    const Json node = Json::parse(table->file, nullptr, false);
    if (!node.is_object()) {
        Log::Error("The built-in interface texts \"" + table->key + "\" are not a JSON object");
        return;
    }
    for (const auto& [key, value] : node.items()) {
        if (!value.is_string()) {
            // One bad value costs only its own key, which Tr then shows as itself.
            Log::Error("The built-in text \"" + key + "\" of \"" + table->key + "\" is not a text");
            continue;
        }
        local_[key] = value.get<std::string>();
    }
}

std::string Local::Tr(std::string_view key) {
    if (key.empty()) {
        return {};
    }
    if (g_instance == nullptr) {
        return std::string(key);
    }
    auto text = g_instance->local_.find(key);
    return text != g_instance->local_.end() ? text->second : std::string(key);
}

std::string Local::Tr(const std::optional<std::string>& key) {
    return key ? Tr(std::string_view(*key)) : std::string();
}

std::shared_ptr<Server::IProgressHandle> Local::LoadLanguage(std::function<void(bool)> callback) {
    return Server::CommonRequest::RequestLocale(
        requests_, [this, alive = std::weak_ptr<bool>(alive_), callback = std::move(callback)](
                       bool success, const Server::TextTable& texts) {
            // The answer may come after this object is gone; the token is checked before any
            // member is touched, and the callback is not called then.
            if (alive.expired()) {
                return;
            }
            if (success) {
                for (const auto& [key, text] : texts) {
                    local_[key] = text;
                }
            }
            if (callback) {
                callback(success);
            }
        });
}

std::vector<Local::LocalPair> LoadTextTables(const std::filesystem::path& directory) {
    std::vector<Local::LocalPair> tables;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception; the error is logged after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::filesystem::path& path = entry.path();
        // "languages.json" lies in the same folder but is the language list, not a text table.
        if (path.extension() != ".json" || path.stem() == "languages") {
            continue;
        }
        if (std::optional<std::string> text = ReadFile(path)) {
            tables.push_back({path.stem().string(), std::move(*text)});
        } else {
            Log::Error("Cannot read the interface texts " + path.string());
        }
    }
    if (error) {
        Log::Error("Cannot list the interface texts in " + directory.string() + ": " +
                   error.message());
    }
    // Directory order is unspecified; sorting makes the result the same on every device.
    std::sort(tables.begin(), tables.end(),
              [](const Local::LocalPair& a, const Local::LocalPair& b) { return a.key < b.key; });
    return tables;
}

std::filesystem::path BuiltInTextsDirectory() {
    // A variable that is set but empty counts as not set.
    if (const char* directory = std::getenv("FOLIO_TEXTS_DIR");
        directory != nullptr && *directory != '\0') {
        return directory;
    }
    return FOLIO_BUILTIN_TEXTS_DIR;
}

}  // namespace folio::Lang
