#pragma once
// The interface texts. The table starts from the application's built-in table for the
// device language ("en" when there is none for it) and takes the server's "local" answer
// over it on every menu load. A key without a text is shown as itself, so interface texts
// are written as readable English keys.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/common_request.h"
#include "server/progress_handle.h"
#include "server/request_sender.h"

namespace folio::Lang {

class Local {
public:
    static constexpr std::string_view DEFAULT_LANGUAGE = "en";

    // A built-in table: the language code and the text of its JSON object (key -> text).
    struct LocalPair {
        std::string key;
        std::string file;
    };

    // Becomes the static instance. `deviceLanguage` is the culture's two-letter code.
    Local(Server::IRequestSender& requests, std::vector<LocalPair> defaultLocals,
          std::string_view deviceLanguage);
    ~Local();
    Local(const Local&) = delete;
    Local& operator=(const Local&) = delete;

    static Local* instance();

    // The text for `key`; the key itself when there is none (or no instance); an empty key
    // gives the empty string.
    static std::string Tr(std::string_view key);
    static std::string Tr(const std::optional<std::string>& key);
    static std::string Tr(const char* key) { return Tr(std::string_view(key)); }
    static std::string Tr(const std::string& key) { return Tr(std::string_view(key)); }

    // Starts the table again from the built-in table of `language` (the device's when none;
    // "en" when there is no table for it). The menu loader calls it before every "local", so a
    // language chosen by the player shows its own built-in texts under the server's.
    void Rebase(const std::optional<std::string>& language);
    // Sends "local"; the answer's texts replace or add to the table, the others stay.
    std::shared_ptr<Server::IProgressHandle> LoadLanguage(std::function<void(bool)> callback);

    // The language whose built-in table was loaded.
    const std::string& builtInLanguage() const { return builtInLanguage_; }
    const Server::TextTable& local() const { return local_; }

private:
    void LoadBuiltIn(const std::vector<LocalPair>& tables, std::string_view language);

    Server::IRequestSender& requests_;
    std::vector<LocalPair> defaultLocals_;
    std::string deviceLanguage_;
    Server::TextTable local_;
    std::string builtInLanguage_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Every "<code>.json" of `directory`, by file name; none of them read yet is an error.
std::vector<Local::LocalPair> LoadTextTables(const std::filesystem::path& directory);
// The application's built-in texts: FOLIO_TEXTS_DIR when set, else the folder shipped
// with the build.
std::filesystem::path BuiltInTextsDirectory();

}  // namespace folio::Lang
