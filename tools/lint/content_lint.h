#pragma once
// folio-lint on a content folder: every chapter (or the chosen tables) checked with the
// folder's prices and aliases against its novel's and common's assets.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/lint/chapter_lint.h"

namespace folio::tools {

struct ContentFinding {
    std::string file;  // the table as given, or the folder joined with the chapter's table
    LintFinding finding;
};

// Lints `tables` (paths of chapter tables of the folder), or every chapter when empty, in
// the order given (catalog order for all). Throws ToolInputError for a folder the server
// would refuse, or a table that is no chapter of it.
std::vector<ContentFinding> LintContentFolder(const std::filesystem::path& folder,
                                              const std::vector<std::string>& tables);

}  // namespace folio::tools
