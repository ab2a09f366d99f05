#pragma once
// A copy of the sample content in a temporary folder, changed by the suite before the game
// server reads it: content the sample does not have (testers, other daily rewards) without
// changing what a reader of the sample sees.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "core/json.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/source_tree.h"

namespace folio::testing {

class SampleContentCopy {
public:
    explicit SampleContentCopy(const std::function<void(const std::filesystem::path& folder)>& change) {
        std::filesystem::copy(SampleContentDir(), folder_.path(), std::filesystem::copy_options::recursive);
        change(folder_.path());
    }

    const std::filesystem::path& path() const { return folder_.path(); }

    // Rewrites the JSON file `name` of `folder` after `change` has edited it.
    static void EditJson(const std::filesystem::path& folder, const std::string& name,
                         const std::function<void(Json&)>& change) {
        std::stringstream text;
        text << std::ifstream(folder / name).rdbuf();
        Json json = Json::parse(text.str());
        change(json);
        std::ofstream(folder / name) << json.dump(2);
    }

private:
    TempDir folder_{"folio-content-"};
};

}  // namespace folio::testing
