#pragma once
// The menu screens on a 720 x 1280 canvas with pointer input and the fake text layout, on a
// real request channel to a scripted loopback server, with a signed-in user storage, pictures
// and sounds that arrive when a test delivers them, and a catalog of test novels.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/world.h"
#include "menu/menu_seams.h"
#include "menu/novel_list.h"
#include "tests/platform/device/fake_services.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/server/channel_fixture.h"
#include "tests/ui/canvas_fixture.h"
#include "ui/player_waits.h"
#include "ui/resource_counters.h"
#include "ui/url_picture.h"
#include "user/local.h"
#include "user/user_storage.h"

namespace folio::testing {

// Loads that end when the test says so. A delivery still reaches a callback that was let go,
// as a slow download would if its user forgot to check: the screens must drop it themselves.
template <class Interface, class Value>
class ScriptedLoads {
public:
    struct Load {
        std::string url;
        std::function<void(Value)> onLoad;
        bool unloaded = false;
    };
    class Handle final : public Interface {
    public:
        Handle(ScriptedLoads& owner, size_t index) : owner_(owner), index_(index) {}
        void Load(std::function<void(Value)> onLoad) override { owner_.loads[index_].onLoad = std::move(onLoad); }
        void Unload() override { owner_.loads[index_].unloaded = true; }

    private:
        ScriptedLoads& owner_;
        size_t index_;
    };

    std::function<std::unique_ptr<Interface>(const std::string&)> Factory() {
        return [this](const std::string& url) -> std::unique_ptr<Interface> {
            loads.push_back({url, nullptr, false});
            return std::make_unique<Handle>(*this, loads.size() - 1);
        };
    }
    // Calls every waiting load of `url` (unloaded ones too) with `value`.
    int Deliver(const std::string& url, const Value& value) {
        int count = 0;
        for (size_t i = 0; i < loads.size(); ++i) {
            if (loads[i].url == url && loads[i].onLoad) {
                auto onLoad = std::move(loads[i].onLoad);
                loads[i].onLoad = nullptr;
                onLoad(value);
                ++count;
            }
        }
        return count;
    }
    // Loads of `url` still held (not let go).
    int Held(const std::string& url) const {
        int count = 0;
        for (const auto& load : loads) {
            count += load.url == url && !load.unloaded ? 1 : 0;
        }
        return count;
    }

    // A vector of loads is fine: handles refer to their load by index.
    std::vector<Load> loads;
};

using ScriptedPictures = ScriptedLoads<UI::IUrlPicture, std::shared_ptr<const Engine::Sprite>>;
using ScriptedSounds = ScriptedLoads<Menu::UI::IUrlSound, std::shared_ptr<const Engine::AudioClip>>;

// The gems and keys panel: what it was asked for, and key flights that land when the test
// says so.
class RecordingPanel final : public UI::IResourcesPanel {
public:
    class Counter final : public UI::IResourceCounter {
    public:
        Counter(RecordingPanel& panel, std::string name) : panel_(panel), name_(std::move(name)) {}
        bool preview() const override { return preview_; }
        void SetPreview(bool enabled) override { preview_ = enabled; }
        void CreateFlyParticle(const Engine::RectTransform&, bool resToTarget, float flyTime,
                               std::function<void()> onFlyEnd) override {
            panel_.calls.push_back("fly " + name_ + (resToTarget ? " out " : " in ") + std::to_string(flyTime));
            panel_.flights.push_back(std::move(onFlyEnd));
        }

    private:
        RecordingPanel& panel_;
        std::string name_;
        bool preview_ = false;
    };

    void SetStateAll(bool visible) override { calls.push_back(visible ? "all" : "none"); }
    void GemsOnly() override { calls.push_back("gems"); }
    void KeysOnly() override { calls.push_back("keys"); }
    void PopStateAll() override { calls.push_back("pop"); }
    UI::IResourceCounter& gemsIcon() override { return gems; }
    UI::IResourceCounter& keysIcon() override { return keys; }
    void Land() {
        auto flying = std::move(flights);
        flights.clear();
        for (auto& landed : flying) {
            landed();
        }
    }
    std::vector<std::string> calls;
    std::vector<std::function<void()>> flights;
    Counter gems{*this, "gems"};
    Counter keys{*this, "keys"};
};

// A test novel: `chapter` of `chapters`.
inline Server::NovelInfo Novel(const std::string& key, const std::string& group, int32_t chapter = 1,
                               int32_t chapters = 3) {
    Server::NovelInfo novel;
    novel.key = key;
    novel.name = "Name of " + key;
    novel.group = group;
    novel.coverImage = "http://pictures/" + key + "-cover.png";
    novel.headerImage = "http://pictures/" + key + "-header.png";
    novel.loadingImage = "http://pictures/" + key + "-loading.png";
    novel.chapter = chapter;
    novel.chaptersCount = chapters;
    novel.chapterInfo = "About chapter " + std::to_string(chapter) + " of " + key;
    novel.isStarted = chapter > 1;
    return novel;
}

inline std::shared_ptr<const Engine::Sprite> TestSprite(float width = 480, float height = 640) {
    auto sprite = std::make_shared<Engine::Sprite>();
    sprite->name = "test";
    sprite->size = {width, height};
    return sprite;
}

// A novel record as the server writes it.
inline std::string NovelJson(const std::string& key, const std::string& group, int chapter, bool readed = false) {
    return R"({"novel_id":1,"key":")" + key + R"(","name":"Name of )" + key + R"(","group":")" + group +
           R"(","chapter":)" + std::to_string(chapter) + R"(,"chapters":4,"is_started":)" +
           (chapter > 1 ? "true" : "false") + R"(,"is_readed":)" + (readed ? "true" : "false") +
           R"(,"chapter_info":"Now at )" + std::to_string(chapter) + R"("})";
}

// The services the screens hold, then the world: the screens go before the services.
struct MenuServices {
    MenuServices(Server::ServerRequests& requests, const Clock& clock, Engine::FrameLoop& loop)
        : user{{requests, store, device, nullptr, nullptr, nullptr, nullptr, &clock}},
          local{requests, {}, "en"},
          novels{requests, requests, nullptr},
          world{loop} {}

    MemoryKeyValueStore store;
    FakeDeviceInfo device;
    User::UserStorage user;
    Lang::Local local;
    Menu::UI::NovelList novels;
    ScriptedPictures pictures;
    ScriptedSounds sounds;
    RecordingPanel panel;
    UI::PlayerWaits waits;
    Engine::World world;
    Engine::Scene& scene = world.CreateScene("Menu");
};

class MenuTest : public ChannelTest, public MenuServices, public CanvasFixture {
protected:
    MenuTest() : MenuServices(requests, clock, frames.loop), CanvasFixture(world, scene, frames.loop) {
        requests.SetUser("custom", "7", "00000000-0000-4000-8000-000000000007", "en");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            frames.Tick();
        }
    }
    // Enough frames for any show or hide animation to end.
    void Settle() { Frames(40); }

    // An answer to some request that carries `record` as "novel_info", as any answer may.
    void Push(const std::string& record) {
        Script("common_info", {{200, R"({"success":true,"result":{"novel_info":)" + record + "}}"}});
        std::optional<bool> answered;
        requests.SendRequest("common_info", nullptr, [&](bool ok, const Json&) { answered = ok; });
        ASSERT_TRUE(frames.TickUntil([&] { return answered.has_value(); }));
    }
    // Keys held, with the next one `secondsToNext` away.
    void SetKeys(int32_t count, int32_t secondsToNext = 600) { user.keys().Update(count, secondsToNext, 1700, 5, {}); }
};

}  // namespace folio::testing
