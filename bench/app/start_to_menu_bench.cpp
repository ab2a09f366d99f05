// The reader's start to the novels menu fully shown (the shutter gone, the banner and every
// cover drawn with its picture) for an existing account, through the whole program: SDL
// offscreen with the software renderer, the real channel and a folio-server over the sample
// content behind a counting loopback proxy. Frames are paced at 60 a second as in a window
// (`Paced`) or stepped as fast as they go (`Unpaced`); the picture cache is emptied before each
// start (`Cold`) or kept (`Warm`). Counters: frames to the menu, pictures downloaded per start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/app_services/app_services.h"
#include "app/menu_scene/menu_scene.h"
#include "app/program/folio_run.h"
#include "engine/scene_object.h"
#include "menu/last_novel.h"
#include "menu/novel_cover.h"
#include "menu/novels_group.h"
#include "menu/novels_menu.h"
#include "platform/sdl/sdl_host.h"
#include "tests/app/folio_fixture.h"
#include "ui/shutter.h"

namespace folio::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class StartBench final : public FolioRunTest {
public:
    void TestBody() override {}
    using FolioRunTest::Stop;

    // The first start makes the account (and opens the featured novel); the second shows the
    // menu, whose pictures are then in the cache.
    bool Warm() {
        StartServer();
        Restart();
        int64_t frames = 0;
        double seconds = 0;
        return Until([this] { return PageWaiting(); }) && StartToMenu(false, false, frames, seconds);
    }

    bool MenuDrawn() {
        App::MenuScene& menu = run->menu();
        // The menu has posted its wait (a start-action window may stand in front of it).
        if (menu.shutter->sceneObject().activeSelf() || run->services().waits.Find(menu.novelsMenu) == nullptr) {
            return false;
        }
        const Menu::UI::NovelsMenu& novels = *menu.novelsMenu;
        if (novels.last == nullptr || novels.last->image->activeSprite() == nullptr) {
            return false;
        }
        for (const Menu::UI::NovelsGroup* group : novels.groups()) {
            for (const Menu::UI::NovelCover* cover : group->covers()) {
                if (cover->image->activeSprite() == nullptr) {
                    return false;
                }
            }
        }
        return true;
    }

    size_t PictureDownloads() const {
        size_t count = 0;
        for (const std::string& file : Files()) {
            if (file.ends_with(".png") || file.ends_with(".jpg")) {
                ++count;
            }
        }
        return count;
    }

    // One start to the drawn menu; false when it did not come.
    bool StartToMenu(bool paced, bool cold, int64_t& frames, double& seconds) {
        Stop();
        if (cold) {
            std::error_code ignored;
            fs::remove_all(dir.path() / "cache", ignored);
            fs::remove(dir.path() / "data" / "img-cache.json", ignored);
        }
        const auto start = Clock::now();
        Restart();
        // Every frame is drawn and presented, as in a window.
        run->host().draw = true;
        run->host().present = true;
        frames = 0;
        auto next = start;
        while (!MenuDrawn()) {
            if (!running || Clock::now() - start > std::chrono::seconds(60)) {
                return false;
            }
            if (paced) {
                next += std::chrono::microseconds(16667);
                std::this_thread::sleep_until(next);
            }
            running = run->Frame(FRAME);
            ++frames;
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        return true;
    }
};

void StartToMenu(benchmark::State& state, bool paced, bool cold) {
    StartBench bench;
    if (!bench.Warm()) {
        state.SkipWithError("the first start did not reach the reader");
        return;
    }
    int64_t totalFrames = 0;
    size_t totalPictures = 0;
    for (auto _ : state) {
        int64_t frames = 0;
        double seconds = 0;
        state.PauseTiming();
        bench.Stop();
        state.ResumeTiming();
        if (!bench.StartToMenu(paced, cold, frames, seconds)) {
            state.SkipWithError("the menu was not drawn");
            break;
        }
        state.SetIterationTime(seconds);
        totalFrames += frames;
        totalPictures += bench.PictureDownloads();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(totalFrames), benchmark::Counter::kAvgIterations);
    state.counters["pictures"] =
        benchmark::Counter(static_cast<double>(totalPictures), benchmark::Counter::kAvgIterations);
}

void BM_StartToMenu_Paced_Cold(benchmark::State& state) { StartToMenu(state, true, true); }
void BM_StartToMenu_Paced_Warm(benchmark::State& state) { StartToMenu(state, true, false); }
void BM_StartToMenu_Unpaced_Cold(benchmark::State& state) { StartToMenu(state, false, true); }
void BM_StartToMenu_Unpaced_Warm(benchmark::State& state) { StartToMenu(state, false, false); }

BENCHMARK(BM_StartToMenu_Paced_Cold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToMenu_Paced_Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToMenu_Unpaced_Cold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StartToMenu_Unpaced_Warm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace folio::testing
BENCHMARK_MAIN();
