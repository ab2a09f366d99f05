/*
 * Keeps each novel's visited pages in memory and mirrors them to a JSON file. GetSaveData is the
 * way in for the other methods: it loads a novel's file on first use, caches the result in
 * `novels_` and returns a reference into that cache. Methods that change a record edit it through
 * that reference and then call Write, which saves the whole record again. Pages are held as sorted
 * sets, so revisits add nothing and output is in ascending order.
 */
#include "tester/tester_storage.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>

#include "core/atomic_file.h"
#include "core/log.h"

namespace folio::Tests {

namespace {

// Accepts a key only if the whole text is a decimal number that fits int32_t. "12" gives 12, while
// "", "12a", "+3" and "2147483648" give none.
std::optional<int32_t> ChapterKey(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The range is checked at 64 bits before ReadPaths narrows the value, so 2147483648 is refused
// instead of wrapping to a negative page.
bool IsPage(const Json& value) {
    return value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

// Reads a "chaptersPath" object; none when anything in it is not a chapter of pages.
std::optional<std::map<int32_t, std::vector<int32_t>>> ReadPaths(const Json& paths) {
    if (!paths.is_object()) {
        return std::nullopt;
    }
    std::map<int32_t, std::vector<int32_t>> chapters;
    for (const auto& [key, pages] : paths.items()) {
        const std::optional<int32_t> chapter = ChapterKey(key);
        if (!chapter || !pages.is_array()) {
            return std::nullopt;
        }
        // Keys such as "7" and "07" parse to the same chapter, so their pages gather in one list.
        // A chapter with an empty array still gets an entry.
        auto& list = chapters[*chapter];
        for (const Json& page : pages) {
            if (!IsPage(page)) {
                return std::nullopt;
            }
            list.push_back(page.get<int32_t>());
        }
    }
    return chapters;
}

// Sorts the pages and drops repeats: [3, 1, 3] becomes {1, 3}.
std::map<int32_t, std::set<int32_t>> ToSets(const std::map<int32_t, std::vector<int32_t>>& paths) {
    std::map<int32_t, std::set<int32_t>> sets;
    for (const auto& [chapter, pages] : paths) {
        sets[chapter].insert(pages.begin(), pages.end());
    }
    return sets;
}

// None means the file could not be opened, which GetSaveData treats as a novel with no record yet.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TesterStorage::TesterStorage(std::filesystem::path dataFolder) : folder_(std::move(dataFolder) / "tests") {}

std::filesystem::path TesterStorage::FilePath(std::string_view novel) const {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string name;
    for (size_t i = 0; i < novel.size(); ++i) {
        // Unsigned, so that bytes above 127 stay positive when shifted to index HEX. The key "a/b"
        // becomes "a%2Fb". A literal "%" is escaped too, as "%25", so two different keys cannot
        // share a name.
        const auto byte = static_cast<unsigned char>(novel[i]);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || (byte == '.' && i > 0);
        if (plain) {
            name += static_cast<char>(byte);
        } else {
            name += '%';
            name += HEX[byte >> 4];
            name += HEX[byte & 15];
        }
    }
    return folder_ / (name + "-data.json");
}

// The returned reference survives the loading of other novels, since std::map does not move its
// entries. SaveTestData assigns over the same entry, so a held reference then sees the new data.
TesterStorage::NovelTestData& TesterStorage::GetSaveData(std::string_view novel) {
    if (auto cached = novels_.find(novel); cached != novels_.end()) {
        return cached->second;
    }
    NovelTestData data;
    const std::filesystem::path path = FilePath(novel);
    if (std::optional<std::string> text = ReadFile(path)) {
        // With exceptions turned off, malformed text yields a discarded value. That is not an
        // object, so it takes the same path as a file of the wrong shape.
        const Json json = Json::parse(*text, nullptr, false);
        bool good = json.is_object();
        if (good) {
            const Json paths = json.contains("chaptersPath") ? json["chaptersPath"] : Json::object();
            const Json saves = json.contains("saves") ? json["saves"] : Json::object();
            auto chapters = ReadPaths(paths);
            good = chapters.has_value() && saves.is_object();
            if (good) {
                data.chaptersPath = ToSets(*chapters);
                data.savesJson = saves;
                for (const auto& [name, save] : saves.items()) {
                    if (save.is_object() && save.contains("chaptersPath")) {
                        // A save whose page record is malformed is only left out of the parsed
                        // `saves`. It stays in `savesJson` and does not condemn the whole file.
                        if (auto savePaths = ReadPaths(save["chaptersPath"])) {
                            data.saves[name].chaptersPath = std::move(*savePaths);
                        }
                    }
                }
            }
        }
        if (!good) {
            // Keep what the tester had: the next recorded page would overwrite it.
            std::filesystem::path broken = path;
            broken += ".broken";
            std::error_code error;
            std::filesystem::rename(path, broken, error);
            Log::Warning("Tester record " + path.string() + " is unreadable; kept as " + broken.string());
            data = NovelTestData{};
        }
    }
    return novels_.emplace(std::string(novel), std::move(data)).first->second;
}

// Saves the cached record in full. "saves" is taken from `savesJson`, not from the parsed map, so
// parts of a save that the map does not hold are kept.
void TesterStorage::Write(std::string_view novel) {
    NovelTestData& data = GetSaveData(novel);
    Json json = Json::object();
    json["saves"] = data.savesJson;
    Json paths = Json::object();
    for (const auto& [chapter, pages] : data.chaptersPath) {
        paths[std::to_string(chapter)] = Json(std::vector<int32_t>(pages.begin(), pages.end()));
    }
    json["chaptersPath"] = std::move(paths);
    // A failed write is logged and goes no further. The cache keeps the change, so the next
    // successful write for this novel carries it to disk.
    try {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        WriteFileAtomically(FilePath(novel).string(), json.dump());
    } catch (const FileWriteError& e) {
        Log::Warning(std::string("Tester record not written: ") + e.what());
    }
}

void TesterStorage::SaveTestData(std::string_view novel, NovelTestData data) {
    novels_.insert_or_assign(std::string(novel), std::move(data));
    Write(novel);
}

void TesterStorage::AddChapterPage(std::string_view novel, int32_t chapter, int32_t page) {
    // insert reports whether the page was new, so going back to a recorded page costs no file
    // write.
    if (GetSaveData(novel).chaptersPath[chapter].insert(page).second) {
        Write(novel);
    }
}

const std::map<int32_t, std::set<int32_t>>& TesterStorage::GetChaptersPath(std::string_view novel) {
    return GetSaveData(novel).chaptersPath;
}

Json TesterStorage::GetPathsJSON(std::string_view novel) {
    Json paths = Json::object();
    for (const auto& [chapter, pages] : GetChaptersPath(novel)) {
        paths[std::to_string(chapter)] = Json(std::vector<int32_t>(pages.begin(), pages.end()));
    }
    return paths;
}

bool TesterStorage::SetPathsJSON(std::string_view novel, const Json& paths) {
    // Everything is parsed before the record is touched, so a malformed entry late in `paths`
    // cannot leave it half replaced.
    auto chapters = ReadPaths(paths);
    if (!chapters) {
        Log::Error("Tester record for " + std::string(novel) + " not restored: the saved page record is malformed");
        return false;
    }
    GetSaveData(novel).chaptersPath = ToSets(*chapters);
    Write(novel);
    return true;
}

void TesterStorage::ClearChapterPath(std::string_view novel, int32_t chapter) {
    auto& chapters = GetSaveData(novel).chaptersPath;
    bool removed = false;
    // The loop ends at the first chapter that is not recorded. With 2, 3 and 5 recorded, clearing
    // from 2 removes 2 and 3 and keeps 5; clearing from 4 removes nothing. The counter is 64-bit
    // so that stepping past the largest int32_t does not overflow.
    for (int64_t next = chapter; next <= std::numeric_limits<int32_t>::max() && chapters.erase(static_cast<int32_t>(next)); ++next) {
        removed = true;
    }
    if (removed) {
        Write(novel);
    }
}

void TesterStorage::ClearNovelPaths(std::string_view novel) {
    GetSaveData(novel).chaptersPath.clear();
    Write(novel);
}

// Pages {3, 5} in chapter 1 and {4} in chapter 2 give "1: 3, 5", a line break, then "2: 4". A
// chapter without pages gives just "2:", and an empty record gives an empty string.
std::string TesterStorage::PathText(std::string_view novel) {
    std::string text;
    for (const auto& [chapter, pages] : GetChaptersPath(novel)) {
        if (!text.empty()) {
            text += '\n';
        }
        text += std::to_string(chapter) + ":";
        bool first = true;
        for (int32_t page : pages) {
            text += first ? " " : ", ";
            text += std::to_string(page);
            first = false;
        }
    }
    return text;
}

}  // namespace folio::Tests
