// The settings screens in the running reader: the gear in the menu's top bar opens them, a
// language change reloads the menu and reopens them in that language, the music switch silences
// the menu's music, and the footer's list shows what the server sent, on a real folio-server
// over the sample content.
#include <gtest/gtest.h>

#include "app/autoplay/tap.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/label.h"
#include "ui/shutter.h"
#include "engine/scene_object.h"
#include "engine/toggle.h"
#include "menu/info_list.h"
#include "menu/language_button.h"
#include "menu/language_select_window.h"
#include "menu/novels_menu.h"
#include "menu/resource_icon.h"
#include "menu/resources_panel.h"
#include "menu/settings_window.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/sdl_host.h"
#include "tests/app/folio_fixture.h"

namespace folio::testing {
namespace {

class SettingsFlow : public FolioRunTest {
protected:
    // The second start on this device shows the menu.
    void OpenMenu() {
        StartServer();
        Restart();
        ASSERT_TRUE(Until([this] { return PageWaiting(); })) << err.str();
        Restart();
        // The day's reward or a running promotion may come first: they are passed by.
        ASSERT_TRUE(Until([this] { return PassStartWindows() && ScreenWaiting("menu"); })) << err.str();
        // The shutter takes presses until it has opened.
        ASSERT_TRUE(Until([this] { return !run->menu().shutter->sceneObject().activeSelf(); })) << err.str();
        settings = dynamic_cast<Menu::UI::SettingsWindow*>(novels().settingsWindow.window);
        ASSERT_NE(settings, nullptr);
    }
    Menu::UI::NovelsMenu& novels() { return *run->menu().novelsMenu; }
    // Closes the day's reward or a running promotion when one is in front; always true.
    bool PassStartWindows() {
        const UI::PlayerWait* top = Top();
        if (top != nullptr && top->kind == UI::PlayerWait::SCREEN && !top->controls.empty() &&
            (top->screen == "daily_reward" || top->screen == "promotion")) {
            App::Tap(run->pointers(), *top->controls[0]);
        }
        return true;
    }
    void TapObject(const Engine::SceneObject& object) {
        App::Tap(run->pointers(), object.rectTransform());
        run->Frame(FRAME);
    }
    bool Settled(Menu::UI::SettingsWindow& window) {
        return ScreenWaiting("settings") && window.isInteractable();
    }

    Menu::UI::SettingsWindow* settings = nullptr;
};

TEST_F(SettingsFlow, TheGearOpensTheSettingsAndRussianReloadsTheMenuInRussian) {
    OpenMenu();
    TapObject(*novels().sceneObject().FindChild("Settings"));
    ASSERT_TRUE(Until([this] { return Settled(*settings); })) << err.str();
    EXPECT_EQ(settings->authGoogleText->text(), "Sign in");

    TapObject(settings->langBtn->sceneObject());
    ASSERT_TRUE(Until([this] { return ScreenWaiting("language"); }))
        << err.str();
    for (Menu::UI::LanguageButton* button : settings->languageSelect->buttons()) {
        if (button->key == "ru") {
            TapObject(button->sceneObject());
        }
    }
    // The menu loads again behind the shutter and opens the settings once it is back (after
    // the day's reward, which comes first).
    ASSERT_TRUE(Until([this] { return !settings->isActive(); })) << err.str();
    ASSERT_TRUE(Until([this] { return PassStartWindows() && Settled(*settings); })) << err.str();
    EXPECT_EQ(settings->authGoogleText->text(), "Войти");
    EXPECT_EQ(settings->langBtn->key, "ru");
    EXPECT_EQ(run->services().requests.user().value("lang", ""), "ru");
    EXPECT_EQ(err.str().find("ERROR"), std::string::npos) << err.str();
}

TEST_F(SettingsFlow, TheMenuMusicPlaysOnTheSoundOutputAndTheMusicSwitchSilencesIt) {
    OpenMenu();
    const Engine::AudioSource& music = *novels().bgSource;
    Platform::MixerAudio& audio = *run->host().audio();
    // The server's menu music arrives, loops and takes a channel of the program's sound output.
    ASSERT_TRUE(Until([&] { return audio.ChannelOf(music) >= 0; })) << err.str();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop);
    EXPECT_GT(music.effectiveVolume(), 0.5f);

    TapObject(*novels().sceneObject().FindChild("Settings"));
    ASSERT_TRUE(Until([this] { return Settled(*settings); })) << err.str();
    TapObject(settings->soundToggle->sceneObject());
    ASSERT_TRUE(Until([&] { return music.effectiveVolume() == 0; })) << err.str();
    EXPECT_GE(audio.ChannelOf(music), 0);
    TapObject(settings->soundToggle->sceneObject());
    ASSERT_TRUE(Until([&] { return music.effectiveVolume() > 0.5f; })) << err.str();
}

TEST_F(SettingsFlow, TheTopBarsControlsStandApart) {
    OpenMenu();
    Menu::UI::ResourcesPanel& panel = *run->menu().resourcesPanel;
    const Engine::SceneObject* controls[] = {
        novels().sceneObject().FindChild("Share"), novels().sceneObject().FindChild("Settings"),
        novels().menuView->FindChild("GiftButton"), &panel.keysIconView->sceneObject(),
        &panel.gemsIconView->sceneObject()};
    struct Box {
        float left, bottom, right, top;
    };
    std::vector<Box> boxes;
    for (const Engine::SceneObject* control : controls) {
        ASSERT_NE(control, nullptr);
        Engine::Vec3 corners[4];
        control->rectTransform().GetWorldCorners(corners);
        boxes.push_back({corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    }
    const float width = run->menu().canvas->screenSize().x;
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(controls[i]->name());
        EXPECT_GE(boxes[i].left, 0);
        EXPECT_LE(boxes[i].right, width);
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const bool apart = boxes[i].right <= boxes[j].left || boxes[j].right <= boxes[i].left ||
                               boxes[i].top <= boxes[j].bottom || boxes[j].top <= boxes[i].bottom;
            EXPECT_TRUE(apart) << "overlaps " << controls[j]->name();
        }
    }
}

TEST_F(SettingsFlow, TheFooterShowsTheServersList) {
    OpenMenu();
    auto* list = dynamic_cast<Menu::UI::InfoList*>(novels().infoList);
    ASSERT_NE(list, nullptr);
    // The sample's footer: a title, a picture with a text, the socials and a picture link.
    ASSERT_EQ(list->showedElements.size(), 3u);
    EXPECT_TRUE(list->socials->sceneObject().activeSelf());
    EXPECT_TRUE(list->sceneObject().IsDescendantOf(*novels().footer));
    // Under it, last, the signed-in user's id.
    Engine::SceneObject& footer = *novels().footer;
    ASSERT_NE(novels().footerEnd, nullptr);
    EXPECT_EQ(&footer.GetChild(footer.childCount() - 1), novels().footerEnd);
    const auto* id = novels().footerEnd->FindChild("UserID")->GetComponent<Engine::Label>();
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->enabled());
    EXPECT_EQ(id->text(), "User ID: " + std::to_string(run->services().user.id()));
}

}  // namespace
}  // namespace folio::testing
