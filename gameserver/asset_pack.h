#pragma once
// One label's files as one zip, the same bytes on every start: entries sorted by name, fixed
// times and attributes, pictures and sounds stored, scene objects deflated.

#include <string>
#include <string_view>
#include <vector>

#include "gameserver/asset_folder.h"

namespace folio::GameServer {

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool deflate = false;
};

// The zip of `entries` (written in name order); throws std::runtime_error when libzip fails.
std::string BuildZip(std::vector<ZipEntry> entries);

// The pack of a label: every file under its entry name; throws ContentError naming a file
// that cannot be read.
std::string BuildAssetPack(const AssetLabel& label);

}  // namespace folio::GameServer
