#pragma once
// A reader scene for the windows and views of the reader: the real coordinator over a real
// reader (Base provides the loop, world, root and reader), the fake text layout on a
// 1080 x 1920 screen, settings in memory with the text typed at once, fixed 1/60 s ticks, and
// use requests answered as the chapter controller would: success, unless the test queued other
// answers.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "reader_ui/reader_ui.h"
#include "story/reader.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_text_layout.h"
#include "ui/resource_counters.h"
#include "ui/skin.h"
#include "user/settings.h"

namespace folio::testing {

// A gems counter whose flight lands when the test says so.
class HeldFlight final : public folio::UI::IResourceCounter, public folio::UI::IResourcesPanel {
public:
    bool preview() const override { return false; }
    void SetPreview(bool) override {}
    void CreateFlyParticle(const Engine::RectTransform& to, bool resToTarget, float time,
                           std::function<void()> onFlyEnd) override {
        toTarget = resToTarget;
        flyTime = time;
        target = &to;
        land = std::move(onFlyEnd);
    }
    void SetStateAll(bool) override {}
    void GemsOnly() override {}
    void KeysOnly() override {}
    void PopStateAll() override {}
    IResourceCounter& gemsIcon() override { return *this; }
    IResourceCounter& keysIcon() override { return *this; }

    const Engine::RectTransform* target = nullptr;
    bool toTarget = false;
    float flyTime = 0;
    std::function<void()> land;
};

// The plain parts Base may be: a loop, a world with one scene, its root and a reader (which
// outlives the scene that listens to it).
struct ReaderScene {
    Reader::Reader reader;
    Engine::FrameLoop loop;
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Gameplay");
    Engine::SceneObject& root = scene.CreateObject("Canvas");
};

template <class Base = ReaderScene>
class ReaderSceneTest : public ::testing::Test, public Base {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    ReaderSceneTest() {
        this->world.SetTextLayout(&layout);
        this->root.template AddComponent<Engine::CanvasScaler>();
        this->root.template AddComponent<Engine::Canvas>().SetScreen({1080, 1920});
        ui = &this->root.CreateChild("ReaderUI").template AddComponent<Reader::UI::ReaderUI>();
        ui->reader = &this->reader;
        settings.SetTextSpeed(0);
    }
    // The scene goes before the reader it listens to.
    ~ReaderSceneTest() override {
        this->root.Destroy();
        this->world.FlushDestroyed();
    }

    void Start(const std::string& csv) {
        ui->Init(std::nullopt, saved, [this](int32_t key, Reader::UI::ReaderUI::OnUseVariantResult done) {
            requests.push_back(key);
            Reader::UseVariantResult result = Reader::UseVariantResult::Success;
            if (!answers.empty()) {
                result = answers.front();
                answers.pop_front();
            }
            done(result);
        });
        this->reader.Init(csv, Json::object(), prices, 0);
        ui->Show();
    }
    // Frames until `done`, within a generous limit of frame time.
    template <class Done>
    bool RunUntil(Done done, float limitSeconds = 30) {
        for (float t = 0; t < limitSeconds; t += FRAME) {
            if (done()) {
                return true;
            }
            this->loop.Tick(FRAME);
        }
        return done();
    }
    void Run(float seconds) {
        for (float t = 0; t < seconds; t += FRAME) {
            this->loop.Tick(FRAME);
        }
    }
    int32_t PageId() const {
        return this->reader.currentPage() != nullptr ? this->reader.currentPage()->id : -1;
    }

    FakeTextLayout layout;
    MemoryKeyValueStore store;
    User::Settings settings{store, nullptr, nullptr};
    folio::UI::Skin skin;
    Reader::PriceTable prices;
    Reader::UI::SavedVariants saved;
    std::vector<int32_t> requests;
    std::deque<Reader::UseVariantResult> answers;
    Reader::UI::ReaderUI* ui = nullptr;
};

}  // namespace folio::testing
