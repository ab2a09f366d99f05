// SDL events pushed into the real event queue reach the widget under them, through the host's
// Input phase and the engine's pointer routing.

#include <cstring>

#include "engine/button.h"
#include "engine/input_field.h"
#include "engine/label.h"
#include "engine/scroll_rect.h"
#include "engine/toggle.h"
#include "tests/platform/sdl/sdl_fixture.h"
#include "tools/gallery/gallery_scene.h"

namespace folio::testing {
namespace {

// Pushes synthetic SDL events into the queue and checks how the gallery's widgets react. The
// helpers only queue events; nothing reaches a widget until the loop ticks, which is why Click and
// Frame run a frame while Mouse, Finger, Type and Key leave that to the test. Positions are taken
// from the widgets' own rectangles, turned into window pixels with y down. Results are read from
// the widgets and the gallery's counters, and in some tests from the drawn pixels.
class GalleryInput : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        Engine::Scene& scene = world.CreateScene("Gallery");
        gallery = Gallery::BuildGallery(scene, host->textureLoader());
        pointers.SetCanvas(gallery->canvas);
        // One frame runs before any test reads a widget's position or sends it an event.
        loop.Tick(1.0f / 60.0f);
    }

    // The result is in window pixels, y down. `screenHeight` must be the current window height,
    // because the flip from y up depends on it.
    static SDL_Point Centre(const Engine::SceneObject& o, float screenHeight = SCREEN_H) {
        const ScreenBox b = BoxOf(o.rectTransform(), screenHeight);
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    static void Mouse(Uint32 type, SDL_Point at) {
        SDL_Event e{};
        // SDL_Event is a union, so only the member that belongs to the event type may be filled
        // in.
        if (type == SDL_MOUSEMOTION) {
            e.motion.type = type;
            e.motion.x = at.x;
            e.motion.y = at.y;
        } else {
            e.button.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = at.x;
            e.button.y = at.y;
        }
        // SDL copies the event into its queue, so the local may go out of scope before the tick
        // that handles it.
        SDL_PushEvent(&e);
    }
    // Press and release arrive within one frame, so the routing must handle both in order and not
    // just look at the final button state.
    void Click(SDL_Point at) {
        Mouse(SDL_MOUSEBUTTONDOWN, at);
        Mouse(SDL_MOUSEBUTTONUP, at);
        loop.Tick(1.0f / 60.0f);
    }
    static void Finger(Uint32 type, SDL_FingerID id, SDL_Point at) {
        SDL_Event e{};
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        // SDL gives touch positions as fractions of the window, not pixels: x 360 of 720 becomes
        // 0.5. The divisors are the fixture's window size, so this holds only while the window
        // isn't resized.
        e.tfinger.x = static_cast<float>(at.x) / SCREEN_W;
        e.tfinger.y = static_cast<float>(at.y) / SCREEN_H;
        SDL_PushEvent(&e);
    }
    static void Type(const char* text) {
        SDL_Event e{};
        e.text.type = SDL_TEXTINPUT;
        // The event holds a small fixed array. Copying at most one byte less than its size leaves
        // the last byte zero from the initialisation, so the text is terminated; longer text is
        // cut.
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        SDL_PushEvent(&e);
    }
    static void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.key.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }

    // Being a member of the derived class, this is destroyed before the fixture's world and loop,
    // but after TearDown has released the host.
    std::unique_ptr<Gallery::GalleryScene> gallery;
};

TEST_F(GalleryInput, ClicksReachTheWidgetUnderThePointer) {
    Click(Centre(gallery->button->sceneObject()));
    EXPECT_EQ(gallery->clicks, 1);
    // The toggle starts switched on, and a click on the button must not change it.
    EXPECT_TRUE(gallery->toggle->isOn());

    Click(Centre(gallery->toggle->sceneObject()));
    EXPECT_FALSE(gallery->toggle->isOn());
    EXPECT_EQ(gallery->clicks, 1);

    // The title is not a target and nothing else is under it.
    Click(Centre(gallery->title->sceneObject()));
    EXPECT_EQ(gallery->clicks, 1);
    EXPECT_FALSE(gallery->toggle->isOn());
    EXPECT_FALSE(gallery->input->isFocused());

    // A press on the button released elsewhere is no click.
    Mouse(SDL_MOUSEBUTTONDOWN, Centre(gallery->button->sceneObject()));
    Mouse(SDL_MOUSEBUTTONUP, Centre(gallery->toggle->sceneObject()));
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->clicks, 1);
}

TEST_F(GalleryInput, TouchesTapLikeTheMouse) {
    const SDL_Point button = Centre(gallery->button->sceneObject());
    Finger(SDL_FINGERDOWN, 77, button);
    Finger(SDL_FINGERUP, 77, button);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->clicks, 1);
    // Two fingers at once: each is its own pointer.
    Finger(SDL_FINGERDOWN, 1, button);
    // The second finger taps while the first is still down. Both taps must count: the button goes
    // from 1 click to 2 and the toggle flips off.
    Finger(SDL_FINGERDOWN, 2, Centre(gallery->toggle->sceneObject()));
    Finger(SDL_FINGERUP, 2, Centre(gallery->toggle->sceneObject()));
    Finger(SDL_FINGERUP, 1, button);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->clicks, 2);
    EXPECT_FALSE(gallery->toggle->isOn());
}

TEST_F(GalleryInput, TypingEditsTheFocusedFieldAndEnterSubmits) {
    EXPECT_FALSE(SDL_IsTextInputActive());
    Type("ignored");  // no field has the focus yet
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->input->text(), "");

    Click(Centre(gallery->input->sceneObject()));
    ASSERT_TRUE(gallery->input->isFocused());
    EXPECT_TRUE(SDL_IsTextInputActive());

    Type("Hé");
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->input->text(), "Hé");
    // Backspace must remove the whole é, which is two bytes in UTF-8. "H" then becomes "Hey", two
    // steps left put the caret after the H, and Delete takes the e, leaving "Hy". All of it is
    // handled in one tick, so queue order counts.
    Key(SDLK_BACKSPACE);
    Type("ey");
    Key(SDLK_LEFT);
    Key(SDLK_LEFT);
    Key(SDLK_DELETE);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->input->text(), "Hy");
    EXPECT_EQ(gallery->input->textComponent->text(), "Hy");

    Key(SDLK_RETURN);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->submits, 1);
    EXPECT_FALSE(gallery->input->isFocused());
    EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(GalleryInput, APressElsewhereEndsEditingAndOnlyOneFieldEdits) {
    Click(Centre(gallery->input->sceneObject()));
    ASSERT_TRUE(gallery->input->isFocused());
    int endEdits = 0;
    gallery->input->onEndEdit.Add([&](const std::string&) { ++endEdits; });
    // The one press has to do both: end the editing and click the button.
    Click(Centre(gallery->button->sceneObject()));
    EXPECT_FALSE(gallery->input->isFocused());
    EXPECT_EQ(endEdits, 1);
    EXPECT_EQ(gallery->clicks, 1);
    // SDL's text input state is checked only after a further frame, which gives the host time to
    // follow the loss of focus.
    loop.Tick(1.0f / 60.0f);
    EXPECT_FALSE(SDL_IsTextInputActive());

    // A second field focused by code takes the keyboard from the first.
    Engine::SceneObject& other = gallery->root->CreateChild("Other");
    auto& second = other.AddComponent<Engine::InputField>();
    Click(Centre(gallery->input->sceneObject()));
    ASSERT_TRUE(gallery->input->isFocused());
    second.ActivateInputField();
    // This tick lets the change of focus settle before the text event is queued.
    loop.Tick(1.0f / 60.0f);
    Type("x");
    loop.Tick(1.0f / 60.0f);
    EXPECT_FALSE(gallery->input->isFocused());
    EXPECT_EQ(second.text(), "x");
    EXPECT_EQ(gallery->input->text(), "");
}

TEST_F(GalleryInput, TextLongerThanTheFieldStaysInsideIt) {
    Click(Centre(gallery->input->sceneObject()));
    Type("WWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    const Platform::Pixels p = Frame();
    // Without this the pixel check would prove nothing, as a short text could not spill over.
    ASSERT_GT(gallery->input->textComponent->textInfo().width, 400);
    const ScreenBox field = BoxOf(gallery->input->rectTransform());
    const int middle = (field.top + field.bottom) / 2;
    // Scans one row through the middle of the text, from just past the field to the window's edge;
    // each pixel must still be background.
    for (int x = field.right + 1; x < SCREEN_W; ++x) {
        ASSERT_LE(Rgb::Of(p.At(x, middle)).DistanceTo(Rgb::Of(Gallery::BACKGROUND)), 2)
            << "x " << x;
    }
}

TEST_F(GalleryInput, PasteGoesInAtTheCaret) {
    ASSERT_TRUE(host->clipboard().SetText("CODE"));
    Click(Centre(gallery->input->sceneObject()));
    ASSERT_TRUE(gallery->input->isFocused());
    SDL_Event e{};
    // Built by hand because Key sets no modifiers, and paste needs Ctrl held.
    e.key.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_v;
    e.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&e);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(gallery->input->text(), "CODE");
}

TEST_F(GalleryInput, DraggingTheListScrollsIt) {
    // 1 is the top of the list; the value falls as it scrolls down.
    ASSERT_FLOAT_EQ(gallery->scroll->normalizedPosition().y, 1.0f);
    SDL_Point at = Centre(gallery->scroll->sceneObject());
    Mouse(SDL_MOUSEBUTTONDOWN, at);
    loop.Tick(1.0f / 60.0f);
    for (int i = 0; i < 5; ++i) {
        // Window y points down, so this moves the pointer up, 5 * 40 = 200 pixels in all. The
        // content follows it and the list moves towards its end.
        at.y -= 40;
        Mouse(SDL_MOUSEMOTION, at);
        loop.Tick(1.0f / 60.0f);
    }
    Mouse(SDL_MOUSEBUTTONUP, at);
    loop.Tick(1.0f / 60.0f);
    EXPECT_LT(gallery->scroll->normalizedPosition().y, 0.95f);
    // A drag is not a click on whatever it ended over.
    EXPECT_EQ(gallery->clicks, 0);
}

}  // namespace
}  // namespace folio::testing

namespace folio::testing {
namespace {

TEST_F(GalleryInput, TheFocusedFieldShowsABlinkingCaretAfterItsText) {
    Click(Centre(gallery->input->sceneObject()));
    ASSERT_TRUE(gallery->input->isFocused());
    Type("Hi");
    loop.Tick(1.0f / 60.0f);
    const ScreenBox field = BoxOf(gallery->input->rectTransform());
    const Engine::Label& text = *gallery->input->textComponent;
    // One canvas unit is one pixel at this window size, so margin and text width add directly to
    // the pixel column.
    const float textEnd =
        static_cast<float>(field.left) + text.margins().left + text.textInfo().width;
    // The caret is a dark bar as high as a line; the glyphs' stems are shorter.
    const int caretHeight = static_cast<int>(text.textInfo().height * 0.9f);
    int framesWithCaret = 0;
    int framesWithout = 0;
    // 64 frames at 1/60 s are a little over a second, long enough to see the caret both shown and
    // hidden.
    for (int frame = 0; frame < 64; ++frame) {
        const Platform::Pixels p = Frame();
        int barAt = -1;
        for (int x = field.left; x < field.right; ++x) {
            int dark = 0;
            for (int y = field.top; y < field.bottom; ++y) {
                // Brightness is the sum of three channels, 0 to 765, so below 150 means nearly
                // black.
                dark += Rgb::Of(p.At(x, y)).Brightness() < 150 ? 1 : 0;
            }
            // Only a column dark over nine tenths of the line height counts as the caret. If
            // several do, the rightmost is kept.
            if (dark >= caretHeight) {
                barAt = x;
            }
        }
        if (barAt >= 0) {
            ++framesWithCaret;
            EXPECT_NEAR(static_cast<float>(barAt), textEnd, 3) << "frame " << frame;
        } else {
            ++framesWithout;
        }
    }
    EXPECT_GT(framesWithCaret, 10);
    EXPECT_GT(framesWithout, 10);
}

TEST_F(GalleryInput, TheWheelScrollsTheListUnderTheMouse) {
    auto wheel = [&](SDL_Point at, float notches) {
        // The wheel event is given no position here, so the mouse is moved first to choose what
        // lies under it.
        Mouse(SDL_MOUSEMOTION, at);
        SDL_Event e{};
        e.wheel.type = SDL_MOUSEWHEEL;
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        SDL_PushEvent(&e);
        loop.Tick(1.0f / 60.0f);
    };
    wheel(Centre(gallery->button->sceneObject()), -2);
    EXPECT_FLOAT_EQ(gallery->scroll->normalizedPosition().y, 1.0f) << "not over the list";
    wheel(Centre(gallery->scroll->sceneObject()), -2);
    const float down = gallery->scroll->normalizedPosition().y;
    EXPECT_LT(down, 0.9f);
    wheel(Centre(gallery->scroll->sceneObject()), 1);
    EXPECT_GT(gallery->scroll->normalizedPosition().y, down);
    // Far more notches than needed: the position must stop at 1 and not run past the top.
    wheel(Centre(gallery->scroll->sceneObject()), 50);
    EXPECT_FLOAT_EQ(gallery->scroll->normalizedPosition().y, 1.0f);
    EXPECT_EQ(gallery->clicks, 0);
}

TEST_F(GalleryInput, TheCanvasFollowsTheWindowSize) {
    // Three quarters of 720 x 1280 on both axes, so the canvas keeps its reference size and only
    // the scale changes. A left edge at 380 units lands on pixel 285.
    SDL_SetWindowSize(host->window().window(), 540, 960);
    const Platform::Pixels p = Frame();
    EXPECT_EQ(gallery->canvas->screenSize(), (Engine::Vec2{540, 960}));
    EXPECT_NEAR(gallery->canvas->size().x, 720, 0.5f);
    EXPECT_NEAR(gallery->canvas->size().y, 1280, 0.5f);
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    // The button keeps its place on the reference canvas, scaled to three quarters.
    const ScreenBox button = BoxOf(gallery->button->rectTransform(), 960);
    EXPECT_EQ(button.left, 285);
    EXPECT_EQ(button.top, 368);
    EXPECT_LE(Rgb::Of(p.At(button.left + 3, button.top + 3)).DistanceTo(Rgb::Of(Gallery::BUTTON)),
              2);
    // A click in window points at the button's new place still reaches it.
    Click(Centre(gallery->button->sceneObject(), 960));
    EXPECT_EQ(gallery->clicks, 1);
}

}  // namespace
}  // namespace folio::testing
