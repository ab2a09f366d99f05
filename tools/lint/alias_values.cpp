#include "tools/lint/alias_values.h"

#include "core/text.h"
#include "story/expressions/action_expression_parser.h"
#include "story/table_error.h"

namespace folio::tools {
namespace {

using namespace Reader::Expressions;

// Combinations of placeholder values tried for one definition at most.
constexpr size_t MAX_BUILT_VALUES = 512;

bool IsValueChar(char c) { return c != ';' && c != '\n'; }

// The leftmost definition at or after `from`, as "(.+?):(.+?)=([^;\n]+);?" finds it; the
// returned end is where the search goes on. False when none is left.
bool NextDefinition(std::string_view text, size_t& from, AliasDefinition& out) {
    for (size_t start = from; start < text.size(); ++start) {
        const size_t lineEnd = std::min(text.find('\n', start), text.size());
        for (size_t colon = start + 1; colon < lineEnd; ++colon) {
            if (text[colon] != ':') {
                continue;
            }
            for (size_t equals = colon + 2; equals < lineEnd; ++equals) {
                if (text[equals] != '=' || equals + 1 >= text.size() ||
                    !IsValueChar(text[equals + 1])) {
                    continue;
                }
                size_t end = equals + 1;
                while (end < text.size() && IsValueChar(text[end])) {
                    ++end;
                }
                out.target = text::Trim(text.substr(start, colon - start));
                out.key = text::Trim(text.substr(colon + 1, equals - colon - 1));
                out.value = text::Trim(text.substr(equals + 1, end - equals - 1));
                from = end < text.size() && text[end] == ';' ? end + 1 : end;
                return true;
            }
        }
    }
    return false;
}

struct Pattern {
    std::vector<std::string> literals;  // one more than names
    std::vector<std::string> names;     // placeholder per gap, trimmed
};

// Splits a value at its "{name}" placeholders ("\{(.+?)\}").
Pattern SplitPlaceholders(std::string_view value) {
    Pattern pattern;
    std::string literal;
    size_t at = 0;
    while (at < value.size()) {
        const size_t open = value.find('{', at);
        size_t close = open == std::string_view::npos ? open : value.find('}', open + 2);
        if (close != std::string_view::npos &&
            value.substr(open, close - open).find('\n') != std::string_view::npos) {
            close = std::string_view::npos;
        }
        if (close == std::string_view::npos) {
            literal += value.substr(at);
            break;
        }
        literal += value.substr(at, open - at);
        pattern.literals.push_back(std::move(literal));
        literal.clear();
        pattern.names.emplace_back(text::Trim(value.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    pattern.literals.push_back(std::move(literal));
    return pattern;
}

// Every text the pattern builds with the variables' constants, depth first.
void Build(const Pattern& pattern, const ConstantAssignments& constants, size_t index,
           std::string& built, std::vector<std::string>& out) {
    if (out.size() >= MAX_BUILT_VALUES) {
        return;
    }
    if (index == pattern.names.size()) {
        out.push_back(built + pattern.literals.back());
        return;
    }
    const auto values = constants.find(pattern.names[index]);
    if (values == constants.end()) {
        return;
    }
    const size_t mark = built.size();
    for (const std::string& value : values->second) {
        built += pattern.literals[index];
        built += value;
        Build(pattern, constants, index + 1, built, out);
        built.resize(mark);
    }
}

void Collect(ExpressionScratch& scratch, Reader::OptionalText actions,
             ConstantAssignments& constants) {
    if (!actions) {
        return;
    }
    scratch.nodes.Reset();
    std::vector<Statement*> body;
    try {
        Parser::ActionExpressionParser::Parse(scratch, body, *actions);
    } catch (const Reader::TableError&) {
        return;  // reported by the table checks
    }
    for (Statement* statement : body) {
        if (auto* text = dynamic_cast<VariableSetExpression<std::string>*>(statement)) {
            if (auto* value = dynamic_cast<StringConstExpression*>(text->valueExpression())) {
                constants[std::string(text->key())].emplace(value->value());
            }
        } else if (auto* number = dynamic_cast<VariableSetExpression<int32_t>*>(statement)) {
            if (auto* value = dynamic_cast<NumberConstExpression*>(number->valueExpression())) {
                constants[std::string(number->key())].insert(std::to_string(value->value()));
            }
        }
    }
}

}  // namespace

std::vector<AliasDefinition> ParseAliasDefinitions(std::string_view text) {
    std::vector<AliasDefinition> definitions;
    AliasDefinition definition;
    for (size_t from = 0; NextDefinition(text, from, definition);) {
        definitions.push_back(definition);
    }
    return definitions;
}

ConstantAssignments CollectConstantAssignments(const Reader::Narrative& narrative) {
    ConstantAssignments constants;
    ExpressionScratch scratch;
    const auto record = [&](const Reader::Record& row) {
        Collect(scratch, row.thenActions, constants);
        Collect(scratch, row.elseActions, constants);
    };
    for (const Reader::Page& page : narrative.pages()) {
        record(page);
        if (page.variants) {
            for (const Reader::Variant& variant : *page.variants) {
                record(variant);
            }
        }
    }
    return constants;
}

std::vector<NameCandidate> ResolveNames(const std::vector<AliasDefinition>& aliases,
                                        const ConstantAssignments& constants,
                                        std::string_view target, std::string_view name) {
    std::vector<NameCandidate> names;
    const AliasDefinition* fixed = nullptr;
    bool builders = false;
    std::vector<std::string> built;
    for (const AliasDefinition& alias : aliases) {
        if (alias.target != target || alias.key != name) {
            continue;
        }
        const Pattern pattern = SplitPlaceholders(alias.value);
        if (pattern.names.empty()) {
            fixed = &alias;  // the last one stored stays
            continue;
        }
        builders = true;
        std::string scratch;
        Build(pattern, constants, 0, scratch, built);
    }
    if (fixed) {
        names.push_back({fixed->value, true});
    }
    // A builder's alias is missing until its variables are set, and again once one is removed.
    if (!fixed || builders) {
        names.push_back({std::string(name), false});
    }
    for (std::string& value : built) {
        names.push_back({std::move(value), true});
    }
    return names;
}

}  // namespace folio::tools
