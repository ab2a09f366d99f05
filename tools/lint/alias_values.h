#pragma once
// What a resource name of a chapter can turn into through the chapter's aliases: the alias
// definitions text ("target:key=value;" lines, values with "{variable}" placeholders) read
// the way the reader reads it, and the values a placeholder can take from the table's
// constant assignments ("coat = wool").

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "story/narrative.h"

namespace folio::tools {

struct AliasDefinition {
    std::string target;  // "back", "img", "sound", "effect", "title"
    std::string key;
    std::string value;   // placeholders as written
};

// Every definition in the text, in order; text that forms no definition is skipped.
std::vector<AliasDefinition> ParseAliasDefinitions(std::string_view text);

// Variable -> every constant the table's actions assign it (numbers as decimal text).
using ConstantAssignments = std::map<std::string, std::set<std::string>, std::less<>>;
ConstantAssignments CollectConstantAssignments(const Reader::Narrative& narrative);

// The names `name` can stand for under `target`: without a definition the name itself; a
// definition without placeholders gives its value; one with placeholders gives the name
// itself (until its variables are set) and every value the assignments build. Each comes with
// whether it is an alias.
struct NameCandidate {
    std::string name;
    bool alias = false;
};
std::vector<NameCandidate> ResolveNames(const std::vector<AliasDefinition>& aliases,
                                        const ConstantAssignments& constants,
                                        std::string_view target, std::string_view name);

}  // namespace folio::tools
