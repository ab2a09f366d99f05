/*
 * Turns the cells of one table row into a page or variant record, then runs the conditions,
 * actions and parameters that record carries. Cells pass through small helpers that store text in
 * the chapter's store and turn blank cells into absent values, so later code tests for presence
 * instead of scanning. Condition and action texts stay unparsed until they are executed, when they
 * are parsed into a scratch that is reset before each parse.
 */
#include "story/record.h"

#include "core/text.h"
#include "story/collection_cache.h"
#include "story/expressions/action_expression_parser.h"
#include "story/expressions/logic_expression_parser.h"
#include "story/table_error.h"

namespace folio::Reader {
namespace {

// The index is not checked, so a row must have at least `COLUMNS_COUNT` cells before it is parsed
// here.
std::string_view Cell(std::span<const std::string_view> cells, int32_t index) {
    return cells[static_cast<size_t>(index)];
}

// Only the first character usually needs a look: cells rarely begin with white space.
bool Blank(std::string_view cell) {
    if (cell.empty()) {
        return true;
    }
    const auto first = static_cast<unsigned char>(cell[0]);
    // A printable ASCII first character settles it; white space or non-ASCII needs the scan.
    return (text::IsAsciiWhiteSpace(first) || first >= 0x80) && text::IsBlank(cell);
}

// Keeps the white space around a non-blank text: " Hi " is stored with both spaces, where
// `Trimmed` would store "Hi".
OptionalText Verbatim(std::string_view cell, ChapterText& store) {
    if (Blank(cell)) {
        return std::nullopt;
    }
    return store.Keep(cell);
}

OptionalText Lower(std::string_view cell, ChapterText& store) {
    if (Blank(cell)) {
        return std::nullopt;
    }
    return store.KeepLower(cell);
}

OptionalText Trimmed(std::string_view cell, ChapterText& store) {
    std::string_view trimmed = text::Trim(cell);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return store.Keep(trimmed);
}

// A blank cell gives an empty view, not an absent value, so `type` can be compared without a
// presence test.
std::string_view UpperType(std::string_view cell, ChapterText& store) {
    return Blank(cell) ? std::string_view() : store.KeepUpper(cell);
}

}  // namespace

// Assigns each field it covers even when the cell is blank, so a reused record keeps no text from
// its previous row. `line` is left to the caller.
void Record::ParseCommon(std::span<const std::string_view> cells, ChapterText& store) {
    type = UpperType(Cell(cells, TYPE_INDEX), store);
    conditions = Verbatim(Cell(cells, CONDITIONS_INDEX), store);
    thenActions = Verbatim(Cell(cells, THEN_ACTIONS_INDEX), store);
    elseActions = Verbatim(Cell(cells, ELSE_ACTIONS_INDEX), store);
    image = Lower(Cell(cells, IMAGE_INDEX), store);
    title = Verbatim(Cell(cells, TITLE_INDEX), store);
    text = Verbatim(Cell(cells, TEXT_INDEX), store);
}

bool Record::ExecuteCondition(ExpressionScratch& sb, IExecutionContext& context) const {
    if (!conditions || text::IsBlank(*conditions)) {
        return true;
    }
    // One scratch serves one expression at a time: don't hold on to nodes from an earlier parse
    // across this call.
    sb.nodes.Reset();
    return Expressions::Parser::LogicExpressionParser::Parse(sb, *conditions)->Execute(context);
}

void Record::ExecuteAction(ExpressionScratch& sb, IExecutionContext& context, bool isElse) const {
    const OptionalText& actions = isElse ? elseActions : thenActions;
    // Testing for empty is enough for parsed rows, because `Verbatim` has already made blank cells
    // absent.
    if (!actions || actions->empty()) {
        return;
    }
    sb.nodes.Reset();
    auto body = CollectionCache::GetList<Expressions::Statement*>();
    Expressions::Parser::ActionExpressionParser::Parse(sb, *body, *actions);
    for (Expressions::Statement* statement : *body) {
        statement->Execute(context);
    }
}

Variant Variant::ParseVariant(std::span<const std::string_view> cells, int32_t id,
                              const PriceTable& prices, ChapterText& store) {
    Variant variant;
    variant.ParseCommon(cells, store);
    // Trimmed because the key must match the price table exactly: " gold " has to find "gold".
    variant.priceKey = Trimmed(Cell(cells, PRICE_INDEX), store);
    if (variant.priceKey) {
        // `PriceTable` compares with `std::less<>`, so the view is looked up without building a
        // string.
        auto it = prices.find(*variant.priceKey);
        if (it == prices.end()) {
            // An unknown key is only logged: the variant is still returned, with its `priceKey`
            // set and `price` at 0.
            LogTableError("Price '" + std::string(*variant.priceKey) +
                          "' not found for variant on page " + text::IntToString(id));
        } else {
            variant.price = it->second;
        }
    }
    return variant;
}

Page Page::ParsePage(int32_t id, std::span<const std::string_view> cells, ChapterText& store) {
    Page page;
    page.ReadFrom(id, cells, store);
    return page;
}

void Page::ReadFrom(int32_t pageId, std::span<const std::string_view> cells, ChapterText& store) {
    // `line` and `variants` don't come from the cells, so they are reset by hand; otherwise a
    // reused page would carry them over from the row before.
    line = 0;
    id = pageId;
    ParseCommon(cells, store);
    bgImage = Lower(Cell(cells, BACK_IMG_INDEX), store);
    bgAnim = Lower(Cell(cells, BACK_ANIM_INDEX), store);
    bgSound = Lower(Cell(cells, BACK_SOUND_INDEX), store);
    bgEffect = Lower(Cell(cells, BACK_EFFECT_INDEX), store);
    view = Lower(Cell(cells, READER_VIEW_INDEX), store);
    emotion = Lower(Cell(cells, EMOTION_INDEX), store);
    prompt = Verbatim(Cell(cells, PROMPT_INDEX), store);
    // Destroys the old variants, so any `VariantChoice` that points into them is invalid from here
    // on.
    variants.reset();
}

std::string Page::ToString() const {
    return text::IntToString(id);
}

// Entries are added to `outList` without clearing it, and they point into this page's `variants`,
// so they last only while that vector is unchanged.
void Page::FilterVariants(IExecutionContext& context, ExpressionScratch& sb,
                          std::vector<VariantChoice>& outList) const {
    if (!variants) {
        return;
    }
    for (size_t i = 0; i < variants->size(); ++i) {
        const Variant& variant = (*variants)[i];
        if (variant.ExecuteCondition(sb, context)) {
            // The index is the position among all variants, not among those offered: if only the
            // first and third hold, the entries carry 0 and 2.
            outList.emplace_back(static_cast<int32_t>(i), &variant);
        }
    }
}

void Page::ApplyParameters(IExecutionContext& context) const {
    // Must follow the order of `tmpParameters`, since the two are paired by index. Effect comes
    // before sound here, the reverse of the table's columns. An absent column makes no call, so it
    // doesn't overwrite a value the context already has.
    const OptionalText* columns[] = {&bgImage, &bgAnim, &bgEffect, &bgSound, &view};
    for (size_t i = 0; i < std::size(columns); ++i) {
        const auto& column = *columns[i];
        if (column && !column->empty()) {
            context.SetParameter(tmpParameters[i], *column);
        }
    }
}

}  // namespace folio::Reader
