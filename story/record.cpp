#include "story/record.h"

#include "core/text.h"
#include "story/collection_cache.h"
#include "story/expressions/action_expression_parser.h"
#include "story/expressions/logic_expression_parser.h"
#include "story/table_error.h"

namespace folio::Reader {
namespace {

std::string_view Cell(std::span<const std::string_view> cells, int32_t index) {
    return cells[static_cast<size_t>(index)];
}

std::optional<std::string> Verbatim(std::string_view cell) {
    if (text::IsBlank(cell)) {
        return std::nullopt;
    }
    return std::string(cell);
}

std::optional<std::string> Lower(std::string_view cell) {
    if (text::IsBlank(cell)) {
        return std::nullopt;
    }
    return text::ToLower(cell);
}

std::optional<std::string> Trimmed(std::string_view cell) {
    std::string_view trimmed = text::Trim(cell);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    return std::string(trimmed);
}

std::string UpperType(std::string_view cell) {
    return text::IsBlank(cell) ? std::string() : text::ToUpper(cell);
}

}  // namespace

void Record::ParseCommon(std::span<const std::string_view> cells) {
    type = UpperType(Cell(cells, TYPE_INDEX));
    conditions = Verbatim(Cell(cells, CONDITIONS_INDEX));
    thenActions = Verbatim(Cell(cells, THEN_ACTIONS_INDEX));
    elseActions = Verbatim(Cell(cells, ELSE_ACTIONS_INDEX));
    image = Lower(Cell(cells, IMAGE_INDEX));
    title = Verbatim(Cell(cells, TITLE_INDEX));
    text = Verbatim(Cell(cells, TEXT_INDEX));
}

bool Record::ExecuteCondition(ExpressionScratch& sb, IExecutionContext& context) const {
    if (text::IsBlankOrNone(conditions)) {
        return true;
    }
    sb.nodes.Reset();
    return Expressions::Parser::LogicExpressionParser::Parse(sb, *conditions)->Execute(context);
}

void Record::ExecuteAction(ExpressionScratch& sb, IExecutionContext& context, bool isElse) const {
    const std::optional<std::string>& actions = isElse ? elseActions : thenActions;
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
                              const PriceTable& prices) {
    Variant variant;
    variant.ParseCommon(cells);
    variant.priceKey = Trimmed(Cell(cells, PRICE_INDEX));
    if (variant.priceKey) {
        auto it = prices.find(*variant.priceKey);
        if (it == prices.end()) {
            LogTableError("Price '" + *variant.priceKey + "' not found for variant on page " +
                          text::IntToString(id));
        } else {
            variant.price = it->second;
        }
    }
    return variant;
}

Page Page::ParsePage(int32_t id, std::span<const std::string_view> cells) {
    Page page;
    page.id = id;
    page.ParseCommon(cells);
    page.bgImage = Lower(Cell(cells, BACK_IMG_INDEX));
    page.bgAnim = Lower(Cell(cells, BACK_ANIM_INDEX));
    page.bgSound = Lower(Cell(cells, BACK_SOUND_INDEX));
    page.bgEffect = Lower(Cell(cells, BACK_EFFECT_INDEX));
    page.view = Lower(Cell(cells, READER_VIEW_INDEX));
    page.emotion = Lower(Cell(cells, EMOTION_INDEX));
    page.prompt = Verbatim(Cell(cells, PROMPT_INDEX));
    return page;
}

std::string Page::ToString() const { return text::IntToString(id); }

void Page::FilterVariants(IExecutionContext& context, ExpressionScratch& sb,
                          std::vector<VariantChoice>& outList) const {
    if (!variants) {
        return;
    }
    for (size_t i = 0; i < variants->size(); ++i) {
        const Variant& variant = (*variants)[i];
        if (variant.ExecuteCondition(sb, context)) {
            outList.emplace_back(static_cast<int32_t>(i), &variant);
        }
    }
}

void Page::ApplyParameters(IExecutionContext& context) const {
    const std::optional<std::string>* columns[] = {&bgImage, &bgAnim, &bgEffect, &bgSound, &view};
    for (size_t i = 0; i < std::size(columns); ++i) {
        const auto& column = *columns[i];
        if (column && !column->empty()) {
            context.SetParameter(tmpParameters[i], *column);
        }
    }
}

}  // namespace folio::Reader
