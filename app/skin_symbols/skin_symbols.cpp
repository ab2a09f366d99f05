/*
 * Turns the skin's icon cells into SDL rectangles in the same order and loads the icon sheet with
 * them for the text layout. Either failure is logged and gives null, and SetSymbols is then not
 * called.
 */
#include "app/skin_symbols/skin_symbols.h"

#include <string>
#include <vector>

#include "core/log.h"
#include "platform/sdl/ttf_text_layout.h"
#include "ui/skin.h"

namespace folio::App {

std::shared_ptr<const Platform::SymbolSheet> LoadSkinSymbols(const UI::Skin& skin) {
    std::vector<SDL_Rect> cells;
    for (const UI::IconCell& cell : skin.symbolCells()) {
        cells.push_back(SDL_Rect{cell.x, cell.y, cell.width, cell.height});
    }
    // Checked before the load, so a skin without cells never gets as far as reading the picture.
    if (cells.empty()) {
        Log::Error("The skin has no icons: texts show prices and gifts without them");
        return nullptr;
    }
    std::string error;
    auto sheet = Platform::SymbolSheet::Load(skin.iconSheetPath().string(), std::move(cells), &error);
    if (!sheet) {
        Log::Error("The skin's icons cannot be read: " + error);
    }
    return sheet;
}

void UseSkinSymbols(const UI::Skin& skin, Platform::TtfTextLayout& text) {
    if (auto sheet = LoadSkinSymbols(skin)) {
        text.SetSymbols(std::move(sheet));
    }
}

}  // namespace folio::App
