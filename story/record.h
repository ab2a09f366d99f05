#pragma once
// The rows of a chapter table: pages, and the variants (answers, options) that follow them.
// Records belong to the narrative that loaded them: their texts are views into the chapter's
// texts and stay valid until the narrative loads another table or is disposed of.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "story/chapter_text.h"
#include "story/expressions/execution_context.h"
#include "story/expressions/expression_scratch.h"

namespace folio::Reader {

// Price key -> gems.
using PriceTable = std::map<std::string, int32_t, std::less<>>;

using Expressions::ExpressionScratch;
// A text that may be absent.
using OptionalText = std::optional<std::string_view>;
using Expressions::IExecutionContext;

class Record {
public:
    static constexpr int32_t ID_INDEX = 0;
    static constexpr int32_t LABEL_INDEX = 1;
    static constexpr int32_t TYPE_INDEX = 2;
    static constexpr int32_t CONDITIONS_INDEX = 3;
    static constexpr int32_t THEN_ACTIONS_INDEX = 4;
    static constexpr int32_t ELSE_ACTIONS_INDEX = 5;
    static constexpr int32_t PRICE_INDEX = 6;
    static constexpr int32_t BACK_IMG_INDEX = 7;
    static constexpr int32_t BACK_ANIM_INDEX = 8;
    static constexpr int32_t BACK_SOUND_INDEX = 9;
    static constexpr int32_t BACK_EFFECT_INDEX = 10;
    static constexpr int32_t READER_VIEW_INDEX = 11;
    static constexpr int32_t IMAGE_INDEX = 12;
    static constexpr int32_t EMOTION_INDEX = 13;
    static constexpr int32_t TITLE_INDEX = 14;
    static constexpr int32_t TEXT_INDEX = 15;
    static constexpr int32_t PROMPT_INDEX = 16;
    static constexpr int32_t COLUMNS_COUNT = 17;

    // Row number of the record in its table (the rows the loader counts, from 1).
    int32_t line = 0;
    // Upper-cased type; the empty text when the cell is blank.
    std::string_view type;
    OptionalText conditions;
    OptionalText thenActions;
    OptionalText elseActions;
    OptionalText image;
    OptionalText title;
    OptionalText text;

    // A blank condition holds; otherwise it is parsed and evaluated now. Raises TableError.
    bool ExecuteCondition(ExpressionScratch& sb, IExecutionContext& context) const;
    // Runs the THEN (or, with isElse, the ELSE) actions. The whole cell is parsed first;
    // a failure stops the remaining statements. Raises TableError.
    void ExecuteAction(ExpressionScratch& sb, IExecutionContext& context, bool isElse) const;

protected:
    void ParseCommon(std::span<const std::string_view> cells, ChapterText& store);
};

class Variant : public Record {
public:
    OptionalText priceKey;
    // Gems; 0 is free.
    int32_t price = 0;

    // `id` is the identifier of the page the variant belongs to (for messages).
    static Variant ParseVariant(std::span<const std::string_view> cells, int32_t id,
                                const PriceTable& prices, ChapterText& store);
};

// A variant offered on a page: its position in the page's variants, and the variant.
using VariantChoice = std::pair<int32_t, const Variant*>;

class Page : public Record {
public:
    static constexpr std::string_view BG_IMG_PARAMETER = "bg:img";
    static constexpr std::string_view BG_ANIM_PARAMETER = "bg:anim";
    static constexpr std::string_view BG_EFFECT_PARAMETER = "bg:effect";
    static constexpr std::string_view BG_SOUND_PARAMETER = "bg:sound";
    static constexpr std::string_view VIEW_PARAMETER = "view:handler";
    // The page parameter keys, in the order pages store them.
    static constexpr std::string_view tmpParameters[] = {BG_IMG_PARAMETER, BG_ANIM_PARAMETER,
                                                         BG_EFFECT_PARAMETER, BG_SOUND_PARAMETER,
                                                         VIEW_PARAMETER};

    int32_t id = 0;
    OptionalText emotion;
    OptionalText prompt;
    OptionalText bgImage;
    OptionalText bgAnim;
    OptionalText bgEffect;
    OptionalText bgSound;
    OptionalText view;
    // Absent until the page's first variant row is read.
    std::optional<std::vector<Variant>> variants;

    static Page ParsePage(int32_t id, std::span<const std::string_view> cells, ChapterText& store);
    // Makes this page the one ParsePage makes of the row (a scan reuses one page for all).
    void ReadFrom(int32_t pageId, std::span<const std::string_view> cells, ChapterText& store);

    int CompareTo(const Page& other) const { return id < other.id ? -1 : (id > other.id ? 1 : 0); }
    std::string ToString() const;

    // Appends (index, variant) for each variant whose condition holds, in table order.
    void FilterVariants(IExecutionContext& context, ExpressionScratch& sb,
                        std::vector<VariantChoice>& outList) const;
    // Stores the non-empty background and view columns under their parameter keys.
    void ApplyParameters(IExecutionContext& context) const;
};

}  // namespace folio::Reader
