/*
 * Builds reader windows by hand on a real world and steps them frame by frame, so that tests can
 * check typing, fading and keyboard movement at exact times. AddWindow creates the parts the
 * windows share and leaves the window inactive; the Make methods add the labels, fields and
 * buttons each kind needs. A test then calls the window's own Show and moves time on with Run or
 * RunUntil. Nothing advances between those calls.
 */
#pragma once
// A world on a fixed-step frame loop with the fake text layout, a 1080 x 1920 screen on the
// 720 x 1280 canvas, the settings on an in-memory store, and the main view's own windows
// built plainly (each with the toolkit's fading root, so shows and hides take their time).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/canvas.h"
#include "engine/canvas_group.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scene.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "platform/sdl/services.h"
#include "reader_ui/input_window.h"
#include "reader_ui/prompt_ui.h"
#include "reader_ui/text_window.h"
#include "tests/platform/storage/memory_key_value_store.h"
#include "tests/support/fake_text_layout.h"
#include "ui/animated_object.h"
#include "user/settings.h"

namespace folio::testing {

class FakeKeyboard final : public Platform::IScreenKeyboard {
public:
    bool visible() const override { return shown; }
    // In screen pixels, not canvas units; 900 here is 600 units on the fixture's canvas.
    float height() const override { return pixels; }
    bool shown = false;
    float pixels = 0;
};

class WindowTest : public ::testing::Test {
protected:
    static constexpr float FRAME = 1.0f / 60.0f;

    WindowTest() {
        // Set before a label exists, so text is measured by the fake layout from the start.
        world.SetTextLayout(&layout);
        root.AddComponent<Engine::CanvasScaler>();
        canvas = &root.AddComponent<Engine::Canvas>();
        // Both sides give the same scale, 1080 / 720 = 1920 / 1280 = 1.5, so one canvas unit is
        // 1.5 pixels.
        canvas->SetScreen({1080, 1920});
    }

    // Ticks whole frames for `seconds` of frame time.
    void Run(float seconds) {
        // Rounded, not cut off, because 1/60 is not exact in a float: a quotient just under 30 for
        // half a second would otherwise lose a frame.
        const int frames = static_cast<int>(std::lround(seconds / FRAME));
        for (int i = 0; i < frames; ++i) {
            loop.Tick(FRAME);
        }
    }
    template <class Done>
    bool RunUntil(Done done, float limitSeconds = 30) {
        // The condition is tested before each tick, so one that already holds costs no frame. The
        // last test after the loop counts a condition met by the final tick.
        for (float t = 0; t < limitSeconds; t += FRAME) {
            if (done()) {
                return true;
            }
            loop.Tick(FRAME);
        }
        return done();
    }

    template <class Window, class... Args>
    Window& AddWindow(const std::string& name, Args&&... args) {
        Engine::SceneObject& object = root.CreateChild(name);
        // Stretched along the bottom edge with the pivot at the bottom centre, so a change of
        // height moves the top edge only.
        object.rectTransform().SetAnchors({0, 0}, {1, 0});
        object.rectTransform().SetPivot({0.5f, 0});
        object.rectTransform().SetSizeDelta({0, 200});
        auto& group = object.AddComponent<Engine::CanvasGroup>();
        auto& animated = object.AddComponent<Animation::AnimatedObject>();
        object.AddComponent<Engine::Image>().raycastTarget = true;
        auto& window = object.AddComponent<Window>(std::forward<Args>(args)...);
        window.windowAO = &animated;
        // Decided at compile time, so window types without an interactableGroup member can be
        // built here too.
        if constexpr (std::is_base_of_v<folio::UI::InteractableWindowBase, Window>) {
            window.interactableGroup = &group;
        }
        // Comes after the wiring, so that a window starts hidden and its Show has to activate it.
        object.SetActive(false);
        return window;
    }
    Engine::Label& AddLabel(Engine::SceneObject& parent, const std::string& name) {
        Engine::SceneObject& object = parent.CreateChild(name);
        object.rectTransform().SetAnchors({0, 0}, {1, 1});
        object.rectTransform().SetSizeDelta({0, 0});
        auto& label = object.AddComponent<Engine::Label>();
        // With the fake layout, one line at this size is 25 units high; the expected window
        // heights in the tests rest on it.
        label.SetFontSize(20);
        return label;
    }

    Reader::UI::TextWindow& MakeTextWindow() {
        auto& window = AddWindow<Reader::UI::TextWindow>("TextWindow");
        window.text = &AddLabel(window.sceneObject(), "Text");
        window.titleObj = &window.sceneObject().CreateChild("TitlePlate");
        // Placed under the plate, so switching the plate off takes the title with it.
        window.title = &AddLabel(*window.titleObj, "Title");
        window.windowRect = &window.sceneObject().rectTransform();
        window.outerHeight = 40;
        window.minTextHeight = 50;
        return window;
    }
    Reader::UI::InputWindow& MakeInputWindow() {
        auto& window = AddWindow<Reader::UI::InputWindow>("FieldWindow");
        Engine::SceneObject& object = window.sceneObject();
        window.text = &AddLabel(object, "Text");
        window.title = &AddLabel(object, "Title");
        Engine::SceneObject& fieldObject = object.CreateChild("Field");
        fieldObject.AddComponent<Engine::Image>().raycastTarget = true;
        window.field = &fieldObject.AddComponent<Engine::InputField>();
        window.field->textComponent = &AddLabel(fieldObject, "Typed");
        Engine::SceneObject& okObject = object.CreateChild("Ok");
        okObject.AddComponent<Engine::Image>().raycastTarget = true;
        window.okButton = &okObject.AddComponent<Engine::Button>();
        // The lifted rectangle and the window's own are the same one here, so a test reads the
        // lift from offsetMin.
        window.offsetRect = &object.rectTransform();
        window.windowRect = &object.rectTransform();
        window.keyboard = &keyboard;
        return window;
    }
    Reader::UI::PromptUI& MakePrompt() {
        auto& prompt = AddWindow<Reader::UI::PromptUI>("Prompt");
        prompt.text = &AddLabel(prompt.sceneObject(), "Text");
        return prompt;
    }

    Engine::FrameLoop loop;
    FakeTextLayout layout;
    MemoryKeyValueStore store;
    // The windows are not handed this object, yet TextWindow takes its typing speed from it at
    // each Show. Keep it even where a test does not name it.
    User::Settings settings{store, nullptr, nullptr};
    FakeKeyboard keyboard;
    // Declared after the loop, layout, settings and keyboard so that it is destroyed before them.
    // The scene and root references below are bound from it in turn, so their order matters as
    // well.
    Engine::World world{loop};
    Engine::Scene& scene = world.CreateScene("Windows");
    Engine::SceneObject& root = scene.CreateObject("Canvas");
    Engine::Canvas* canvas = nullptr;
};

}  // namespace folio::testing
