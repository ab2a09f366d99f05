#pragma once
// The interface skin: sliced pictures by name (panels, buttons, bubbles, icons), the icon
// sheet that <sprite=N> draws from, the interface font's family name and the pixels per unit
// the pictures are drawn at. It is read from a folder holding skin.json and the PNGs it names:
//
//   {"pixels_per_unit": 2, "font": "OpenSans",
//    "sprites": {"panel": {"file": "panel.png", "border": [left, bottom, right, top]}, ...},
//    "icon_sheet": {"file": "icons.png", "cells": [[x, y, w, h], ...]}}
//
// Borders are in picture pixels. A missing or unreadable file is logged as an error naming it
// and leaves its sprites out: images then show their plain colour.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image.h"
#include "platform/sdl/services.h"

namespace folio::UI {

// The sprite names the builders ask for.
namespace SkinSprites {
inline constexpr std::string_view PANEL = "panel";
inline constexpr std::string_view BUTTON = "button";
inline constexpr std::string_view BUTTON_PRESSED = "button_pressed";
inline constexpr std::string_view BUTTON_DISABLED = "button_disabled";
inline constexpr std::string_view BUTTON_PAID = "button_paid";
inline constexpr std::string_view TOGGLE_ON = "toggle_on";
inline constexpr std::string_view TOGGLE_OFF = "toggle_off";
inline constexpr std::string_view INPUT_FRAME = "input_frame";
inline constexpr std::string_view BUBBLE_LEFT = "bubble_left";
inline constexpr std::string_view BUBBLE_RIGHT = "bubble_right";
inline constexpr std::string_view PROGRESS_BACK = "progress_back";
inline constexpr std::string_view PROGRESS_FILL = "progress_fill";
inline constexpr std::string_view SPINNER = "spinner";
inline constexpr std::string_view SHUTTER_BACKGROUND = "shutter_background";
inline constexpr std::string_view GEM = "gem";
inline constexpr std::string_view KEY = "key";
inline constexpr std::string_view CLOSE = "close";
inline constexpr std::string_view BACK = "back";
inline constexpr std::string_view PLATE = "plate";
inline constexpr std::string_view CARD = "card";
inline constexpr std::string_view SETTINGS = "settings";
inline constexpr std::string_view SHARE = "share";
}  // namespace SkinSprites

// The cells of the skin's icon sheet.
inline constexpr int SHEET_CELL_GEM = 0;
inline constexpr int SHEET_CELL_KEY = 1;
// The <sprite=N> numbers the interface texts use: 0 the key, 1 the gem.
inline constexpr int SYMBOL_KEY = 0;
inline constexpr int SYMBOL_GEM = 1;

struct IconCell {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Skin {
public:
    // A skin without pictures: every image shows its plain colour.
    Skin() = default;
    // Reads `directory`/skin.json and its pictures; what cannot be read is logged and left out.
    static Skin Load(const std::filesystem::path& directory, const Platform::IPictureDecoder& decoder);
    // FOLIO_SKIN_DIR when set, else the skin shipped with the build.
    static std::filesystem::path BuiltInDirectory();

    // Null when the skin has no such picture.
    std::shared_ptr<const Engine::Sprite> Get(std::string_view name) const;
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const std::string& font() const { return font_; }
    // The icon sheet's file (empty when the skin names none) and its cells.
    const std::filesystem::path& iconSheetPath() const { return iconSheetPath_; }
    const std::vector<IconCell>& iconCells() const { return iconCells_; }
    // The sheet's cells in <sprite=N> order (SYMBOL_KEY, SYMBOL_GEM); empty when the sheet
    // lacks either.
    std::vector<IconCell> symbolCells() const;
    size_t spriteCount() const { return sprites_.size(); }

private:
    float pixelsPerUnit_ = 1;
    std::string font_;
    std::map<std::string, std::shared_ptr<const Engine::Sprite>, std::less<>> sprites_;
    std::filesystem::path iconSheetPath_;
    std::vector<IconCell> iconCells_;
};

}  // namespace folio::UI
