// The SDL host tells the application about focus, the background and quitting, once per change.
#include <vector>

#include "tests/platform/sdl/sdl_fixture.h"

namespace folio::testing {
namespace {

class ApplicationEventsTest : public SdlFixture {
protected:
    void Push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) {
            e.window.event = windowEvent;
            e.window.windowID = SDL_GetWindowID(host->window().window());
        }
        SDL_PushEvent(&e);
    }
    std::vector<std::string> heard;
};

TEST_F(ApplicationEventsTest, FocusBackgroundAndQuitAreRaisedOncePerChange) {
    Engine::ApplicationEvents& app = host->application();
    app.onFocus.Add([this](bool focus) { heard.push_back(focus ? "focus" : "blur"); });
    app.onPause.Add([this](bool pause) { heard.push_back(pause ? "pause" : "resume"); });
    app.onQuit.Add([this] { heard.push_back("quit"); });
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    Push(SDL_APP_WILLENTERBACKGROUND);
    Push(SDL_APP_DIDENTERFOREGROUND);
    Push(SDL_QUIT);
    Push(SDL_QUIT);
    loop.Tick(1.0f / 60.0f);
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "focus", "pause", "resume", "quit"}));
    EXPECT_TRUE(host->quitRequested());
    EXPECT_TRUE(app.isQuitting());
}

}  // namespace
}  // namespace folio::testing
