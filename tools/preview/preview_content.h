#pragma once
// The one-novel content folder folio-preview serves: the chapter table as the novel's only
// chapter (free to open), its prices and aliases when given, 100 gems to start with, and the
// assets when given: an asset folder laid out as a content folder's (the shared "common" and a
// folder per novel), of which the chapter's novel is served as the preview's. Inputs are
// checked first, so a fault names its file.
#include <filesystem>
#include <optional>
#include <string>

#include "app/files/temp_folder.h"

namespace folio::Preview {

inline constexpr const char* NOVEL_KEY = "preview";
inline constexpr int START_GEMS = 100;

struct PreviewInputs {
    std::string table;
    std::optional<std::string> prices;
    std::optional<std::string> aliases;
    std::optional<std::string> assets;
    // The chapter's novel folder in `assets`; none: its only one besides "common".
    std::optional<std::string> novel;
};

using App::CheckWritableFolder;
using App::FolderError;
using App::TempFolder;

// Reads and checks the inputs and writes the content folder into `folder`. Throws
// tools::ToolInputError ("FILE: fault") for an input it cannot use.
void WritePreviewContent(const std::filesystem::path& folder, const PreviewInputs& inputs);

}  // namespace folio::Preview
