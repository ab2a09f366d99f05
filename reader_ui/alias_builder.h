#pragma once
// One alias definition whose value depends on story variables: "title:hero={name}" gives the
// text placeholder "hero" the value of the variable "name" once it exists. The value is kept
// as a pattern with each placeholder normalised to "{name}" and, alongside, as pieces (literal
// text and variable references), so a build walks it once and text a variable brings in is
// never scanned again.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "story/narrative.h"

namespace folio::Reader::UI {

// Calls visit(target, key, value), trimmed, for each definition "target:key=value" (ended by
// ";" or the line) of an alias definitions text, in order; other text is skipped.
using AliasDefinitionVisitor =
    std::function<void(std::string_view target, std::string_view key, std::string_view value)>;
void ForEachAliasDefinition(std::string_view text, const AliasDefinitionVisitor& visit);

class AliasBuilder;
using AliasBuilderMap = std::map<std::string, std::vector<const AliasBuilder*>, std::less<>>;

class AliasBuilder {
public:
    // `stringBuilder` is the coordinator's scratch text, shared by all its builders.
    AliasBuilder(std::string& stringBuilder, std::string type, std::string key,
                 std::string_view value);

    const std::string& type() const { return type_; }
    const std::string& key() const { return key_; }
    const std::string& pattern() const { return pattern_; }
    const std::vector<std::string>& parameters() const { return parameters_; }
    bool hasParams() const { return !parameters_.empty(); }

    // Lists this builder under each variable it uses.
    void Register(AliasBuilderMap& aliasBuiders) const;

    struct Built {
        std::string_view type;
        std::string_view key;
        std::string value;
    };
    // The value with every placeholder filled; false when a variable is missing.
    bool Build(const ParameterMap& parameters, Built& out) const;

private:
    struct Piece {
        std::string literal;
        // Index into parameters_, or -1 for the literal alone.
        int32_t parameter = -1;
    };
    std::string* stringBuilder_;
    std::string type_;
    std::string key_;
    std::string pattern_;
    std::vector<std::string> parameters_;
    std::vector<Piece> pieces_;
};

}  // namespace folio::Reader::UI
