// Clipboard, the browser and the on-screen keyboard.

#include <vector>

#include "platform/sdl/sdl_services.h"
#include "tests/platform/sdl/sdl_fixture.h"

namespace folio::testing {
namespace {

// Checks the SDL-backed services at their edges: which addresses are handed to the browser, what
// window a headless run gets, and how clipboard and screen keyboard behave on a desktop. The
// address tests replace the browser with a callback, so nothing is really opened. The window test
// starts its own SDL runtime, while the clipboard and keyboard tests use the host made by the
// fixture.
TEST(OpenUrl, OnlyHttpAndHttpsAddressesReachTheBrowser) {
    std::vector<std::string> opened;
    Platform::SdlUrlOpener opener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/novels?id=1", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM/a#b", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/file", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nrm", false},
        {"example.com", false},
        {"", false},
        {" https://example.com", false},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this address alone: one call if
        // accepted, none if refused.
        opened.clear();
        EXPECT_EQ(opener.OpenUrl(c.url), c.opens) << c.url;
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
    }
}

TEST(OpenUrl, AFailingBrowserIsReportedAsFalse) {
    // The address is acceptable, so the false can only come from the callback's own result.
    Platform::SdlUrlOpener opener([](const std::string&) { return false; });
    EXPECT_FALSE(opener.OpenUrl("https://example.com"));
}

TEST(Window, HeadlessRunsPickTheSoftwareRendererAndAPortraitSize) {
    // The drivers have to be chosen before the runtime below starts SDL.
    Platform::UseHeadlessDrivers();
    Platform::SdlRuntime runtime;
    ASSERT_TRUE(runtime.ok()) << runtime.error();
    Platform::WindowOptions options;
    options.hidden = true;
    std::string error;
    auto window = Platform::Window::Create(options, &error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_FALSE(window->accelerated());
    const Engine::Vec2 size = window->pixelSize();
    EXPECT_GT(size.y, size.x);
    // 9 / 16 is 0.5625, the shape of a 720 x 1280 screen.
    EXPECT_NEAR(size.x / size.y, 9.0f / 16.0f, 0.01f);
    EXPECT_NE(SDL_GetWindowFlags(window->window()) & SDL_WINDOW_RESIZABLE, 0u);
}

class Services : public SdlFixture {};

TEST_F(Services, ClipboardKeepsWhatWasCopied) {
    Platform::SdlClipboard& clipboard = host->clipboard();
    // The check mark is outside ASCII, so the text must survive as UTF-8.
    ASSERT_TRUE(clipboard.SetText("promo-CODE ✓"));
    EXPECT_EQ(clipboard.GetText(), "promo-CODE ✓");
    ASSERT_TRUE(clipboard.SetText("second"));
    EXPECT_EQ(clipboard.GetText(), "second");
}

TEST_F(Services, DesktopHasNoScreenKeyboardHeight) {
    EXPECT_FALSE(host->screenKeyboard().visible());
    EXPECT_EQ(host->screenKeyboard().height(), 0.0f);
}

}  // namespace
}  // namespace folio::testing
