/*
 * Turns definitions of the form type:key=value into templates whose {name} placeholders are filled
 * in later. The constructor splits a value into literal pieces and parameter indexes, and Build
 * joins them again with the given values. Both assemble their text in a buffer borrowed from the
 * caller, which must outlive the builder and is overwritten each time.
 */
#include "reader_ui/alias_builder.h"

#include <algorithm>

#include "core/regex.h"
#include "core/text.h"

namespace folio::Reader::UI {
namespace {

const Regex& BuilderRegexp() {
    static const Regex regex(R"((.+?):(.+?)=([^;\n]+);?)", Regex::MULTILINE);
    return regex;
}

const Regex& ParamRegexp() {
    static const Regex regex(R"(\{(.+?)\})");
    return regex;
}

}  // namespace

// For "a{x}b{x}", parameters_ holds x once and pieces_ becomes {a, 0}, {b, 0} and an empty tail
// with -1, the mark for no parameter. The value must not view stringBuilder, which is cleared
// before the value is read.
AliasBuilder::AliasBuilder(std::string& stringBuilder, std::string type, std::string key,
                           std::string_view value)
    : stringBuilder_(&stringBuilder), type_(std::move(type)), key_(std::move(key)) {
    std::string& sb = *stringBuilder_;
    sb.clear();
    size_t copied = 0;
    ParamRegexp().ForEach(value, [&](const Regex::Match& m) {
        const std::string name(text::Trim(m.Group(1)));
        auto found = std::find(parameters_.begin(), parameters_.end(), name);
        if (found == parameters_.end()) {
            parameters_.push_back(name);
            found = parameters_.end() - 1;
        }
        const std::string_view before = value.substr(copied, m.Start() - copied);
        sb.append(before).append("{").append(name).append("}");
        pieces_.push_back({std::string(before), static_cast<int32_t>(found - parameters_.begin())});
        copied = m.End();
    });
    sb.append(value.substr(copied));
    pieces_.push_back({std::string(value.substr(copied)), -1});
    pattern_ = sb;
}

void ForEachAliasDefinition(std::string_view text, const AliasDefinitionVisitor& visit) {
    BuilderRegexp().ForEach(text, [&](const Regex::Match& m) {
        visit(text::Trim(m.Group(1)), text::Trim(m.Group(2)), text::Trim(m.Group(3)));
    });
}

// The map keeps this object's address, so the builder must neither move nor die while the map's
// entries are in use.
void AliasBuilder::Register(AliasBuilderMap& aliasBuiders) const {
    for (const std::string& name : parameters_) {
        aliasBuiders[name].push_back(this);
    }
}

bool AliasBuilder::Build(const ParameterMap& parameters, Built& out) const {
    out.type = type_;
    out.key = key_;
    out.value.clear();
    // Parameters are checked before the shared buffer is touched, so the lookups below cannot
    // miss. On false, type and key are set and the value is empty.
    for (const std::string& name : parameters_) {
        if (parameters.find(name) == parameters.end()) {
            return false;
        }
    }
    std::string& sb = *stringBuilder_;
    sb.clear();
    for (const Piece& piece : pieces_) {
        sb.append(piece.literal);
        if (piece.parameter >= 0) {
            const Value& value = parameters.find(parameters_[piece.parameter])->second;
            if (const auto* number = std::get_if<int32_t>(&value)) {
                text::AppendInt(sb, *number);
            } else {
                sb.append(std::get<std::string>(value));
            }
        }
    }
    out.value = sb;
    return true;
}

}  // namespace folio::Reader::UI
