#pragma once
// The readers of every component a chapter's prefabs may hold: the engine's Image and
// CanvasGroup, the effects' particles and lightning, the Animator, and the figures' PartInfo
// ("offset", "image_size", "part_rect") and EmotionPart ("default", "change_time", "emotions": emotion -> child node name). The
// asset catalog builds with them, and the game server checks content with them.

#include <optional>
#include <string>
#include <string_view>

#include "engine/prefab.h"

namespace folio::Reader::UI {

void RegisterFigureComponentReaders(Engine::PrefabRegistry& registry);
// A registry with all of the above.
Engine::PrefabRegistry ChapterPrefabRegistry();

// Checks a chapter prefab without a scene: none when it reads, else "Prefab `name`: ...".
// `pictureExists` answers for picture paths inside the same label.
std::optional<std::string> ValidateChapterPrefab(std::string_view name, std::string_view jsonText,
                                                 const Engine::PictureExists& pictureExists);

}  // namespace folio::Reader::UI
