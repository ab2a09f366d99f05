#pragma once
// A small game content folder for servers started by tests and soak programs: two novels
// (the first with a free chapter and a chapter that takes a key, then the second novel),
// economy, rewards, promo codes, promotions and ads; and temporary folders to put it in.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace folio::testing {

inline constexpr const char* TEST_SECRET = "test-secret-for-identity-tokens";
inline constexpr const char* TABLE =
    "id,label,type,conditions,then,else,price,bg_img,bg_anim,bg_sound,bg_effect,view,image,"
    "emotion,title,text,prompt\n1,,T,,,,,,,,,,,,,Hello,";

// The fixture's content: two novels (the first with a free chapter and a chapter that takes
// a key, then the second novel), economy, rewards, promo codes, promotions and ads.
inline std::map<std::string, std::string> SmallContent() {
    return {
        {"settings.json", R"({
          "common_info": {"store_link": "https://store.example/x", "menu_audio": "sounds/menu.ogg"},
          "loading_image": "pictures/load.png",
          "economy": {"start_gems": 10, "start_keys": 1, "key_max": 2, "key_restore_seconds": 100},
          "min_version": "0.1.0", "update_link": "https://example.org/update",
          "testers": [1]})"},
        {"catalog.json", R"({"novels": ["novels/a", "novels/b"]})"},
        {"novels/a/novel.json", R"({"id": 1, "key": "a", "name": "A", "group": "G",
          "cover": "pictures/load.png", "next_novel": "b", "chapters": [
            {"table": "novels/a/1.csv", "prices": "novels/a/prices.json", "aliases": "novels/a/1.txt",
             "complete_reward": 5, "info": "first"},
            {"table": "novels/a/2.csv", "key_required": true, "complete_reward": 7}]})"},
        {"novels/a/1.csv", TABLE},
        {"novels/a/2.csv", TABLE},
        {"novels/a/1.txt", "title:who={name};"},
        {"novels/a/prices.json", R"({"hat": 3, "cape": 30})"},
        {"novels/b/novel.json", R"({"id": 2, "key": "b", "name": "B", "chapters": [
            {"table": "novels/b/1.csv", "key_required": true}]})"},
        {"novels/b/1.csv", TABLE},
        {"pictures/load.png", "PNG"},
        {"sounds/menu.ogg", "OGG"},
        {"texts/en.json", R"({"Hello": "Hello", "Bye": "Bye"})"},
        {"texts/ru.json", R"({"Hello": "Привет"})"},
        {"footer.json", R"([{"type": "img-link", "image": "pictures/load.png", "link": "https://x.example"}])"},
        {"daily_rewards.json", R"({"rewards": [{"gems": 1}, {"gems": 2}, {"gems": 3, "keys": 1}]})"},
        {"promo.json", R"({"exclusive_types": ["welcome"], "codes": [
            {"code": "GIFT", "items": {"gems": 4}},
            {"code": "W1", "type": "welcome", "items": {"gems": 1}},
            {"code": "W2", "type": "welcome", "items": {"gems": 1}},
            {"code": "OLD", "items": {"gems": 1}, "end": "2000-01-01 00:00:00"},
            {"code": "INF", "items": {"infinite_keys": 600}}],
          "tasks": [{"name": "Follow", "link": "https://x.example/f", "code": "GIFT"}]})"},
        {"promotions.json", R"({"promotions": [
            {"start": "2027-01-01 00:00:00", "end": "2027-02-01 00:00:00"},
            {"start": "2027-03-01 00:00:00", "end": "2027-03-02 00:00:00"}]})"},
        {"ads.json", R"({"placements": {"Rewarded_Gems":
            {"items": {"gem": 5}, "max_attempts": 2, "cooldown_seconds": 30, "renew_seconds": 3600}}})"},
    };
}

inline std::filesystem::path MakeTempDir() {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() /
               ("folio-gs-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void WriteFiles(const std::filesystem::path& root,
                       const std::map<std::string, std::string>& files) {
    for (const auto& [path, text] : files) {
        std::filesystem::create_directories((root / path).parent_path());
        std::ofstream(root / path, std::ios::binary) << text;
    }
}

inline std::string Guid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", n, n);
    return text;
}

}  // namespace folio::testing
