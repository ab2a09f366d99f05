#pragma once
// The `folio` composition in the test process: headless, on a real folio-server over the
// sample content behind a recording loopback proxy (the request names are what the proxy
// passed on, in arrival order). The data and cache folders survive `Restart()`, so a second
// run is the same device with an existing account.
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_services/app_services.h"
#include "app/autoplay/tap.h"
#include "app/menu_scene/menu_scene.h"
#include "app/program/folio_run.h"
#include "gameserver/game_server.h"
#include "engine/scene_object.h"
#include "tests/platform/storage/temp_dir.h"
#include "tests/support/forwarding_proxy.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/source_tree.h"
#include "tests/support/wait_until.h"
#include "ui/player_waits.h"
#include "ui/shutter.h"

namespace folio::testing {

class FolioRunTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    FolioRunTest() {
        sourceDir = SourceDir();
    }
    ~FolioRunTest() override {
        Stop();
        proxy.reset();
        if (server) {
            server->Stop();
        }
    }

    // The server over `content` (the sample by default), behind the proxy.
    void StartServer(const std::filesystem::path& content = {}) {
        GameServer::GameServerOptions options;
        options.contentDir = content.empty() ? sourceDir / "content" / "sample" : content;
        options.dbPath = (dir.path() / "server.db").string();
        server = std::make_unique<GameServer::GameServer>(options);
        server->Start();
        proxy = std::make_unique<LoopbackHttpServer>();
        forward = ForwardTo(server->port());
        proxy->Handle([this](const httplib::Request& request, httplib::Response& response) {
            if (refuse && refuse(request.target)) {
                response.status = 404;
                return;
            }
            forward(request, response);
        });
    }

    App::FolioOptions Options() const {
        App::FolioOptions options;
        options.server = proxy->Url("/novels");
        options.dataDir = dir.path() / "data";
        options.cacheDir = dir.path() / "cache";
        options.headless = true;
        options.autoplay = autoplay;
        options.chapters = chapters;
        options.novel = novel;
        if (!screenshots.empty()) {
            options.screenshots = screenshots;
        }
        return options;
    }

    // A new run of the program on the same device.
    void Restart() {
        Stop();
        out.str("");
        err.str("");
        namesBefore = proxy->targets().size();
        run = std::make_unique<App::FolioRun>(Options(), sourceDir, out, err);
        const auto refused = run->Start();
        ASSERT_FALSE(refused) << "status " << *refused << "\n" << err.str();
        running = true;
    }
    // Quits the run (the quit save and the drain); gives its status.
    int Stop() {
        if (!run) {
            return -1;
        }
        const int status = run->Finish();
        run.reset();
        running = false;
        return status;
    }
    // Frames until `done` holds (or the run ended); false when it did not come.
    bool Until(const std::function<bool()>& done) {
        return StepUntil([&] { return done() || !running; },
                         [this] {
                             running = run->Frame(FRAME);
                             BriefPause();
                         }) &&
               done();
    }

    const UI::PlayerWait* Top() { return run->services().waits.Top(); }
    // Frames until the menu is in front with the shutter gone, closing the start-action windows
    // over it (the day's reward, a promotion) as a player would: their first control.
    bool UntilMenuInFront() {
        uint64_t pressed = 0;
        int frames = 0;
        return Until([&] {
            const UI::PlayerWait* top = Top();
            if (run->menu().shutter->sceneObject().activeSelf() || top == nullptr) {
                return false;
            }
            if (top->kind == UI::PlayerWait::SCREEN && top->screen != "menu" && !top->controls.empty() &&
                (top->serial != pressed || ++frames % 60 == 0)) {
                pressed = top->serial;
                App::Tap(run->pointers(), *top->controls.front());
            }
            return ScreenWaiting("menu");
        });
    }
    // The page on screen waits for the player.
    bool PageWaiting() {
        const UI::PlayerWait* top = Top();
        return top != nullptr && top->kind != UI::PlayerWait::SCREEN;
    }
    bool ScreenWaiting(const std::string& name) {
        const UI::PlayerWait* top = Top();
        return top != nullptr && top->kind == UI::PlayerWait::SCREEN && top->screen == name;
    }

    // The request names of this run, in the order the server got them.
    std::vector<std::string> Names() const { return RequestNames(proxy->targets(), namesBefore); }
    // The request targets of this run that are not requests (files: tables, catalogs, packs, pictures).
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        const auto targets = proxy->targets();
        for (size_t i = namesBefore; i < targets.size(); ++i) {
            if (targets[i].find("request.php") == std::string::npos) {
                files.push_back(targets[i]);
            }
        }
        return files;
    }
    std::string Joined(const std::vector<std::string>& names) const {
        std::string all;
        for (const auto& name : names) {
            all += name + " ";
        }
        return all;
    }
    // Autoplay's lines so far.
    std::vector<Json> Lines() const {
        std::vector<Json> lines;
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(Json::parse(line));
        }
        return lines;
    }

    TempDir dir{"folio-run-"};
    std::filesystem::path sourceDir;
    std::unique_ptr<GameServer::GameServer> server;
    std::unique_ptr<LoopbackHttpServer> proxy;
    LoopbackHttpServer::Handler forward;
    // Targets the proxy answers 404 for instead of passing them on.
    std::function<bool(const std::string& target)> refuse;
    bool autoplay = false;
    int32_t chapters = 1;
    std::optional<std::string> novel;
    std::filesystem::path screenshots;
    std::ostringstream out;
    std::ostringstream err;
    std::unique_ptr<App::FolioRun> run;
    bool running = false;
    size_t namesBefore = 0;
};

}  // namespace folio::testing
