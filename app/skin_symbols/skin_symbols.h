#pragma once
// The icons that texts draw with <sprite=N> (the gem and the key in prices, gifts and counters)
// come from the skin's icon sheet.
#include <memory>

namespace folio::Platform {
class SymbolSheet;
class TtfTextLayout;
}  // namespace folio::Platform
namespace folio::UI {
class Skin;
}

namespace folio::App {

// The skin's icon sheet as text symbols; null (and an error logged) when the skin names none or
// its picture cannot be read.
std::shared_ptr<const Platform::SymbolSheet> LoadSkinSymbols(const UI::Skin& skin);
// Hands the skin's icons to the text layout; without them icons are left out of texts.
void UseSkinSymbols(const UI::Skin& skin, Platform::TtfTextLayout& text);

}  // namespace folio::App
