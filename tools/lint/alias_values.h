#pragma once
// What a resource name of a chapter can turn into through the chapter's aliases, read with
// the reader's own alias definitions and builders: a definition without placeholders gives
// its value; one with "{variable}" placeholders gives the name itself (until its variables
// are set) and every value the table's constant assignments ("coat = wool") build.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "reader_ui/alias_builder.h"
#include "story/narrative.h"

namespace folio::tools {

// Variable -> every constant the table's actions assign it (numbers as decimal text).
using ConstantAssignments = std::map<std::string, std::set<std::string>, std::less<>>;
ConstantAssignments CollectConstantAssignments(const Reader::Narrative& narrative);

struct NameCandidate {
    std::string name;
    bool alias = false;
};

class ChapterAliases {
public:
    ChapterAliases(std::string_view definitions, const Reader::Narrative& narrative);
    // The builders point at stringBuilder_.
    ChapterAliases(const ChapterAliases&) = delete;
    ChapterAliases& operator=(const ChapterAliases&) = delete;

    // The names `name` can stand for under `target` ("back", "img", "sound", "effect").
    std::vector<NameCandidate> Resolve(std::string_view target, std::string_view name) const;

private:
    void BuildAll(const Reader::UI::AliasBuilder& builder, size_t index,
                  Reader::ParameterMap& parameters, std::vector<NameCandidate>& out) const;

    std::string stringBuilder_;
    std::map<std::pair<std::string, std::string>, std::string> fixed_;
    std::vector<std::unique_ptr<Reader::UI::AliasBuilder>> builders_;
    ConstantAssignments constants_;
};

}  // namespace folio::tools
