#pragma once
// Testers' record of the pages they visited, per novel and chapter, in
// "<data>/tests/<novel>-data.json". The server's test saves carry a copy of it. Records are
// read lazily and kept for the run; every change is written at once.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace folio::Tests {

class TesterStorage {
public:
    struct NovelSaveData {
        std::map<int32_t, std::vector<int32_t>> chaptersPath;
    };
    struct NovelTestData {
        std::map<int32_t, std::set<int32_t>> chaptersPath;
        std::map<std::string, NovelSaveData> saves;
        // "saves" exactly as read, written back unchanged.
        Json savesJson = Json::object();
    };

    explicit TesterStorage(std::filesystem::path dataFolder);

    NovelTestData& GetSaveData(std::string_view novel);
    void SaveTestData(std::string_view novel, NovelTestData data);
    void AddChapterPage(std::string_view novel, int32_t chapter, int32_t page);
    const std::map<int32_t, std::set<int32_t>>& GetChaptersPath(std::string_view novel);
    Json GetPathsJSON(std::string_view novel);
    // Replaces the novel's record with `paths`. A record that is not an object of chapter
    // numbers holding arrays of page numbers changes nothing and is logged.
    bool SetPathsJSON(std::string_view novel, const Json& paths);
    // Removes `chapter` and the chapters right after it, as long as they follow without a gap.
    void ClearChapterPath(std::string_view novel, int32_t chapter);
    void ClearNovelPaths(std::string_view novel);

    // "chapter: page, page" lines in ascending order, for the clipboard.
    std::string PathText(std::string_view novel);
    // The record's file. Novel keys are escaped: bytes other than letters, digits, "-", "_"
    // and a "." that does not lead become %XX, so no key leaves the folder.
    std::filesystem::path FilePath(std::string_view novel) const;

private:
    void Write(std::string_view novel);

    std::filesystem::path folder_;
    std::map<std::string, NovelTestData, std::less<>> novels_;
};

}  // namespace folio::Tests
