/*
 * Works out which asset names a chapter's name may stand for, without running the story. The
 * constructor first gathers the constants that the table's actions assign to variables, then sorts
 * the alias definitions into fixed values and builders with placeholders. Resolve looks a name up
 * in both groups and has BuildAll try the gathered constants in each matching builder. All of this
 * data is set up once, and Resolve only reads it.
 */
#include "tools/lint/alias_values.h"

#include "story/expressions/action_expression_parser.h"
#include "story/table_error.h"

namespace folio::tools {
namespace {

using namespace Reader::Expressions;

// Combinations of placeholder values tried for one definition at most.
constexpr size_t MAX_BUILT_VALUES = 512;

// Adds the constants one cell assigns. Only direct constants count: `coat = wool` adds wool and a
// number such as 3 is stored as text, while a value computed from other variables is passed over.
void Collect(ExpressionScratch& scratch, Reader::OptionalText actions,
             ConstantAssignments& constants) {
    if (!actions) {
        return;
    }
    // One scratch serves every cell, so statements from the cell before must not be used past this
    // point.
    scratch.nodes.Reset();
    std::vector<Statement*> body;
    try {
        // Parsing ends before anything is recorded, so a cell that fails adds nothing at all.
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

ConstantAssignments CollectConstantAssignments(const Reader::Narrative& narrative) {
    ConstantAssignments constants;
    ExpressionScratch scratch;
    const auto record = [&](const Reader::Record& row) {
        // Both branches are read, as either may run; conditions are not evaluated.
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

ChapterAliases::ChapterAliases(std::string_view definitions, const Reader::Narrative& narrative)
    : constants_(CollectConstantAssignments(narrative)) {
    Reader::UI::ForEachAliasDefinition(definitions, [&](std::string_view target,
                                                         std::string_view key,
                                                         std::string_view value) {
        // A builder is made for each definition because hasParams decides the group; one without
        // placeholders is dropped once its value is stored.
        auto builder = std::make_unique<Reader::UI::AliasBuilder>(
            stringBuilder_, std::string(target), std::string(key), value);
        if (builder->hasParams()) {
            builders_.push_back(std::move(builder));
        } else {
            fixed_[{std::string(target), std::string(key)}] = value;  // the last one stays
        }
    });
}

// Handles one parameter per level of recursion and builds a name at the bottom. With coat set to
// silk or wool and hat to red, it tries silk with red, then wool with red.
void ChapterAliases::BuildAll(const Reader::UI::AliasBuilder& builder, size_t index,
                              Reader::ParameterMap& parameters,
                              std::vector<NameCandidate>& out) const {
    // Counts the values in `out`, which Resolve shares between all builders of one name. Ten
    // variables with two constants each make 1024 combinations, but at most 512 values are kept.
    if (out.size() >= MAX_BUILT_VALUES) {
        return;
    }
    if (index == builder.parameters().size()) {
        Reader::UI::AliasBuilder::Built built;
        if (builder.Build(parameters, built)) {
            out.push_back({std::move(built.value), true});
        }
        return;
    }
    const std::string& name = builder.parameters()[index];
    const auto values = constants_.find(name);
    if (values == constants_.end()) {
        // A variable that no action sets to a constant leaves its placeholder without a value, so
        // nothing is built.
        return;
    }
    for (const std::string& value : values->second) {
        parameters[name] = value;
        BuildAll(builder, index + 1, parameters, out);
    }
    parameters.erase(name);
}

// The fixed value comes first, then the name itself, then the built values. A name with no
// definition gives just itself; one with only a fixed definition gives just that value.
std::vector<NameCandidate> ChapterAliases::Resolve(std::string_view target,
                                                   std::string_view name) const {
    std::vector<NameCandidate> names;
    const auto fixed = fixed_.find({std::string(target), std::string(name)});
    if (fixed != fixed_.end()) {
        names.push_back({fixed->second, true});
    }
    std::vector<NameCandidate> built;
    bool builders = false;
    for (const auto& builder : builders_) {
        if (builder->type() == target && builder->key() == name) {
            builders = true;
            Reader::ParameterMap parameters;
            BuildAll(*builder, 0, parameters, built);
        }
    }
    // A builder's alias is missing until its variables are set, and again once one is removed.
    if (fixed == fixed_.end() || builders) {
        names.push_back({std::string(name), false});
    }
    names.insert(names.end(), std::make_move_iterator(built.begin()),
                 std::make_move_iterator(built.end()));
    return names;
}

}  // namespace folio::tools
