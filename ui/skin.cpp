/*
 * Turns a skin folder into sprites looked up by name, plus an icon sheet's path and cells. Loading
 * starts from an empty skin and fills it section by section, returning it whatever fails: an
 * unusable manifest leaves it empty, while a bad picture costs only its own entry. The sheet's
 * picture is not decoded here; only its path is kept.
 */
#include "ui/skin.h"

#include <algorithm>
#include <cstdlib>

#include "core/json.h"
#include "core/log.h"
#include "core/read_file.h"

namespace folio::UI {
namespace {

// A non-array, an index past the end or a non-number gives 0, so a border of [8, 6] becomes 8, 6,
// 0, 0.
float NumberAt(const Json& array, size_t index) {
    return array.is_array() && index < array.size() && array[index].is_number() ? array[index].get<float>() : 0.0f;
}

std::shared_ptr<const Engine::Sprite> LoadPicture(const std::filesystem::path& path, const std::string& name,
                                                  const Platform::IPictureDecoder& decoder) {
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        Log::Error("skin picture missing or unreadable: " + path.string());
        return nullptr;
    }
    std::string error;
    auto sprite = decoder.DecodePicture(*bytes, name, &error);
    if (!sprite) {
        Log::Error("skin picture not readable: " + path.string() + (error.empty() ? "" : ": " + error));
    }
    return sprite;
}

}  // namespace

std::filesystem::path Skin::BuiltInDirectory() {
    if (const char* env = std::getenv("FOLIO_SKIN_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    return FOLIO_BUILTIN_SKIN_DIR;
}

Skin Skin::Load(const std::filesystem::path& directory, const Platform::IPictureDecoder& decoder) {
    Skin skin;
    const std::filesystem::path manifest = directory / "skin.json";
    const auto bytes = ReadFileBytes(manifest);
    if (!bytes) {
        Log::Error("skin file missing or unreadable: " + manifest.string());
        return skin;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    Json root = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("skin file is not a JSON object: " + manifest.string());
        return skin;
    }
    // Must run before the sprites, which each copy the scale; a zero, negative or non-numeric
    // value leaves the default of 1.
    if (const Json* ppu = FindMember(root, "pixels_per_unit"); ppu != nullptr && ppu->is_number() &&
                                                               ppu->get<float>() > 0) {
        skin.pixelsPerUnit_ = ppu->get<float>();
    }
    skin.font_ = ReadString(root, "font").value_or("");
    if (const Json* sprites = FindMember(root, "sprites"); sprites != nullptr && sprites->is_object()) {
        for (const auto& [name, entry] : sprites->items()) {
            const std::string file = ReadString(entry, "file").value_or(name + ".png");
            auto picture = LoadPicture(directory / file, name, decoder);
            if (!picture) {
                continue;
            }
            // The loaded sprite is const, so border and scale go onto a copy before it is shared.
            auto sprite = std::make_shared<Engine::Sprite>(*picture);
            if (const Json* border = FindMember(entry, "border")) {
                sprite->border = {NumberAt(*border, 0), NumberAt(*border, 1), NumberAt(*border, 2),
                                  NumberAt(*border, 3)};
                sprite->border = Engine::ClampedBorder(*sprite);
            }
            sprite->pixelsPerUnit = skin.pixelsPerUnit_;
            skin.sprites_.emplace(name, std::move(sprite));
        }
    }
    if (const Json* sheet = FindMember(root, "icon_sheet"); sheet != nullptr && sheet->is_object()) {
        if (const auto file = ReadString(*sheet, "file")) {
            skin.iconSheetPath_ = directory / *file;
        }
        if (const Json* cells = FindMember(*sheet, "cells"); cells != nullptr && cells->is_array()) {
            for (const Json& cell : *cells) {
                // A malformed cell still takes its place, filled with zeros, because cells are
                // found by position and dropping one would renumber those after it.
                skin.iconCells_.push_back({static_cast<int>(NumberAt(cell, 0)), static_cast<int>(NumberAt(cell, 1)),
                                           static_cast<int>(NumberAt(cell, 2)), static_cast<int>(NumberAt(cell, 3))});
            }
        }
    }
    return skin;
}

std::shared_ptr<const Engine::Sprite> Skin::Get(std::string_view name) const {
    auto it = sprites_.find(name);
    return it != sprites_.end() ? it->second : nullptr;
}

std::vector<IconCell> Skin::symbolCells() const {
    // The larger of the two indices is 1, so a sheet with fewer than two cells gives an empty
    // list.
    if (iconCells_.size() <= static_cast<size_t>(std::max(SHEET_CELL_GEM, SHEET_CELL_KEY))) {
        return {};
    }
    std::vector<IconCell> cells(2);
    // The two orders differ: symbol 0 (key) comes from sheet cell 1 and symbol 1 (gem) from cell
    // 0.
    cells[SYMBOL_KEY] = iconCells_[SHEET_CELL_KEY];
    cells[SYMBOL_GEM] = iconCells_[SHEET_CELL_GEM];
    return cells;
}

}  // namespace folio::UI
