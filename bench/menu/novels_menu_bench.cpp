// The novels menu with a catalog of 40 novels in 6 groups: showing it (banner, groups and
// covers built, their pictures asked for, one frame laid out), and one frame of the shown,
// idle menu. Text is measured by the tests' deterministic layout; pictures arrive at once.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "menu/build_novels_menu.h"
#include "menu/novel_list.h"
#include "menu/novels_group.h"
#include "server/server_requests.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_text_layout.h"
#include "ui/skin.h"

namespace folio::Menu::UI {
namespace {

// Builds the menu on fakes with a generated catalog and times two things: a Show followed by one
// frame, and a single frame of a menu shown beforehand. MenuScene does all the wiring in its
// constructor, and each benchmark makes its own, so no state passes between them. Pictures come
// from InstantPicture, which answers inside Load, so no download time enters the results.
constexpr int NOVELS = 40;
constexpr int GROUPS = 6;

class InstantPicture final : public folio::UI::IUrlPicture {
public:
    explicit InstantPicture(std::shared_ptr<const Engine::Sprite> sprite) : sprite_(std::move(sprite)) {}
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override { onLoad(sprite_); }
    void Unload() override {}

private:
    std::shared_ptr<const Engine::Sprite> sprite_;
};

struct MenuScene {
    MenuScene() {
        world.SetTextLayout(&text);
        canvasObject.AddComponent<Engine::CanvasScaler>();
        canvasObject.AddComponent<Engine::Canvas>().SetScreen({1080, 1920});
        auto sprite = std::make_shared<Engine::Sprite>();
        sprite->size = {480, 640};
        std::vector<Server::NovelInfo> catalog;
        for (int i = 0; i < NOVELS; ++i) {
            Server::NovelInfo novel;
            novel.key = "novel-" + std::to_string(i);
            novel.name = "The novel number " + std::to_string(i);
            // Deals the novels out in turn: 0, 6, 12 and so on land in Group 0. With 40 novels,
            // groups 0 to 3 get seven each and groups 4 and 5 get six.
            novel.group = "Group " + std::to_string(i % GROUPS);
            novel.coverImage = "http://pictures/" + *novel.key + "-cover.png";
            novel.headerImage = "http://pictures/" + *novel.key + "-header.png";
            // Cycles through chapters 1 to 4 of 5, so no novel stands at its last chapter.
            novel.chapter = 1 + i % 4;
            novel.chaptersCount = 5;
            novel.isReaded = i % 7 == 0;
            novel.chapterInfo = "What happens in this chapter, in a sentence or two.";
            catalog.push_back(novel);
        }
        novels.Init(catalog, "novel-3");
        NovelsMenuOptions options;
        options.skin = &skin;
        options.novelList = &novels;
        // The lambda holds its own shared pointer to the sprite, so the factory stays usable after
        // the constructor returns. It ignores the address, so all pictures share one sprite.
        options.pictures = [sprite](const std::string&) { return std::make_unique<InstantPicture>(sprite); };
        menu = &BuildNovelsMenu(canvasObject, options);
    }

    // Declaration order matters, since these initialisers run top to bottom before the constructor
    // body: requests takes http, novels takes requests, and the canvas object needs the scene,
    // which needs the world and its loop.
    testing::FakeTextLayout text;
    folio::UI::Skin skin;
    testing::FakeHttpClient http;
    Server::ServerRequests requests{http, Server::ServerRequests::DefaultSettings("http://127.0.0.1:9/novels")};
    NovelList novels{requests, requests, nullptr};
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Menu");
    Engine::SceneObject& canvasObject = scene.CreateObject("Canvas");
    NovelsMenu* menu = nullptr;
};

void BM_ShowMenu(benchmark::State& state) {
    MenuScene s;
    for (auto _ : state) {
        // The scene is kept between iterations, so from the second one on Show runs on a menu that
        // is already shown.
        s.menu->Show({}, {});
        s.loop.Tick(1.0f / 60);
        benchmark::DoNotOptimize(s.menu->groups().size());
    }
    state.counters["groups"] = static_cast<double>(s.menu->groups().size());
}
BENCHMARK(BM_ShowMenu)->Unit(benchmark::kMicrosecond);

void BM_IdleMenuFrame(benchmark::State& state) {
    MenuScene s;
    s.menu->Show({}, {});
    // This untimed frame takes the work left over from Show, so that the loop sees only the idle
    // menu.
    s.loop.Tick(1.0f / 60);
    for (auto _ : state) {
        s.loop.Tick(1.0f / 60);
    }
}
BENCHMARK(BM_IdleMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace folio::Menu::UI

BENCHMARK_MAIN();
