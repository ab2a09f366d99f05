/*
 * Drives the settings screen by tapping its buttons and toggles, then compares what the window
 * shows with what reached the fixture's store, mixer, toast, wait stack and counters. Results that
 * arrive later are awaited: Animate runs between steps that open or close windows, and Until waits
 * for a condition and reports whether it came true. A change of user, by language or sign-in,
 * shows as a higher userChanges and a SettingsAction that asks for the settings again.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/toggle.h"
#include "tests/menu/settings_fixture.h"
#include "ui/player_waits.h"

namespace folio::testing {
namespace {

using Menu::UI::SettingsWindow;

TEST_F(SettingsScreenTest, SwitchesStoreZeroThenOneAndMuteTheMusic) {
    OpenSettings();
    struct Case {
        Engine::Toggle* toggle;
        const char* key;
    };
    for (const Case& c : {Case{window->soundToggle, "MusicEnabled"}, Case{window->notificationsToggle, "NotifyEnabled"}}) {
        ASSERT_TRUE(c.toggle->isOn()) << c.key << ": on by default";
        Tap(c.toggle->sceneObject());
        // The fallback -1 is neither of the stored values, so a key that was never written cannot
        // pass for off.
        EXPECT_EQ(store.GetInt(c.key, -1), 0) << c.key;
        if (c.toggle == window->soundToggle) {
            EXPECT_EQ(mixer.GetFloat("Music"), User::Settings::MUSIC_OFF_DECIBELS);
        }
        Tap(c.toggle->sceneObject());
        EXPECT_EQ(store.GetInt(c.key, -1), 1) << c.key;
        if (c.toggle == window->soundToggle) {
            EXPECT_EQ(mixer.GetFloat("Music"), User::Settings::MUSIC_ON_DECIBELS);
        }
    }
    // Four taps were made by now, and only the one that turned notifications off may clear:
    // turning them on again or tapping the music toggle adds nothing.
    EXPECT_EQ(scheduler.clears, 1) << "notifications off clears what was scheduled";
}

TEST_F(SettingsScreenTest, EachShowingStartsFromTheStoredSettingsWithoutStoringThem) {
    settings.SetMusic(false);
    OpenSettings();
    EXPECT_FALSE(window->soundToggle->isOn());
    EXPECT_TRUE(window->notificationsToggle->isOn());
    EXPECT_EQ(store.GetInt("MusicEnabled", -1), 0);
    // The toggle shows on while its key is still absent, so the default was only read. A setup
    // that ran the toggle's change handler would have written 1 here.
    EXPECT_EQ(store.GetInt("NotifyEnabled", -1), -1) << "showing stores nothing";
}

TEST_F(SettingsScreenTest, TheResourcePanelIsPoppedOnlyWhenShowPushedIt) {
    OpenSettings();
    // The window is already open, so a second Show must not push again: states keeps its single
    // entry, and one pop on closing balances it.
    window->Show();
    EXPECT_EQ(panel.states, std::vector<bool>{false});
    window->CloseWindow();
    Animate();
    EXPECT_EQ(panel.pops, 1);
    window->Hide(true);
    window->Hide(false);
    EXPECT_EQ(panel.pops, 1) << "a hide without a show gives nothing back";
}

TEST_F(SettingsScreenTest, TheChooserCallsBackOnceWithTheChoiceOrNone) {
    std::vector<std::optional<std::string>> answers;
    auto record = [&answers](const std::optional<std::string>& key) { answers.push_back(key); };
    parts.languageSelect->Show(record);
    Animate();
    ASSERT_EQ(waits.Top()->screen, "language");
    Choose("ru");
    // This choice and the Close below come before Animate, right after the first answer. Both must
    // be ignored, leaving answers with one entry.
    Choose("en");
    parts.languageSelect->Close();
    Animate();
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"ru"}));
    EXPECT_EQ(waits.Find(parts.languageSelect), nullptr);

    parts.languageSelect->Show(record);
    Animate();
    Tap(parts.languageSelect->closeBtn->sceneObject());
    Animate();
    // The vector runs on from the first showing, so the second Show armed the callback again and
    // added exactly one answer.
    EXPECT_EQ(answers, (std::vector<std::optional<std::string>>{"ru", std::nullopt}));
    EXPECT_FALSE(parts.languageSelect->isActive());
}

TEST_F(SettingsScreenTest, TheLanguageInUseNeverReloads) {
    OpenSettings();
    ASSERT_EQ(window->langBtn->key, "en") << "a new account shows the interface's language";
    Tap(window->langBtn->sceneObject());
    Animate();
    ASSERT_TRUE(parts.languageSelect->isActive());
    Choose("en");
    // The checks below expect that nothing happened, so pending work is given time first;
    // otherwise a late reload would go unnoticed.
    Settle();
    Animate();
    EXPECT_TRUE(window->isInteractable());
    EXPECT_EQ(userChanges, 0);
    EXPECT_FALSE(SettingsAction());
    EXPECT_TRUE(window->isActive());
}

TEST_F(SettingsScreenTest, RussianOnAnEnglishDeviceReloadsWithRussianLabels) {
    OpenSettings();
    EXPECT_EQ(window->authGoogleText->text(), "Sign in");
    Tap(window->langBtn->sceneObject());
    Animate();
    Choose("ru");
    ASSERT_TRUE(Until([this] { return userChanges == 1 && languageLoads == 1; })) << Errors();
    EXPECT_EQ(identityLangAtChange, "ru") << "the reloaded menu asks in the new language";
    EXPECT_TRUE(SettingsAction()) << "the menu opens the settings again when it is back";
    Animate();
    EXPECT_FALSE(window->isActive());

    OpenSettings();
    EXPECT_EQ(window->authGoogleText->text(), "Войти");
    EXPECT_EQ(window->langBtn->key, "ru");
    EXPECT_EQ(window->langBtn->text->text(), "Русский");
    EXPECT_EQ(window->soundToggle->sceneObject().parent()->FindChild("Caption")->GetComponent<Engine::Label>()->text(), "Музыка");
}

TEST_F(SettingsScreenTest, ALanguageMissingFromTheTableShowsTheInterfacesOne) {
    bool done = false;
    // The account keeps "de", as the assertion below shows; only the button falls back to "en".
    user->SetLanguage("de", [&done](bool) { done = true; });
    ASSERT_TRUE(Until([&done] { return done; })) << Errors();
    ASSERT_EQ(user->lang(), "de");
    OpenSettings();
    EXPECT_EQ(window->langBtn->key, "en");
    EXPECT_EQ(window->langBtn->text->text(), "English");
}

TEST_F(SettingsScreenTest, WithoutAProviderTheAccountButtonOnlySaysSo) {
    OpenSettings();
    Tap(window->authGoogleBtn->sceneObject());
    EXPECT_EQ(toast->message(), "Sign-in is not available");
    EXPECT_EQ(servicesAuth.interactiveCalls, 0);
    EXPECT_TRUE(window->isInteractable());
}

TEST_F(SettingsScreenTest, SignInAndOutThroughTheProviderReloadTheMenu) {
    // Set before the window opens. Without a provider the tap would only raise a toast, as in the
    // test above.
    window->services.signInAvailable = true;
    OpenSettings();
    Tap(window->authGoogleBtn->sceneObject());
    ASSERT_EQ(servicesAuth.interactiveCalls, 1);
    EXPECT_FALSE(window->isInteractable()) << "busy while signing in";
    // The fake holds its answer back until this call, which makes the busy state above observable.
    servicesAuth.Complete(FakeServicesAuth::Success("g-7", PlatformToken("g-7")));
    ASSERT_TRUE(Until([this] { return userChanges == 1; })) << Errors();
    EXPECT_EQ(user->authMethod(), "google");
    EXPECT_TRUE(SettingsAction());

    Animate();
    OpenSettings();
    EXPECT_EQ(window->authGoogleText->text(), "Sign out");
    Tap(window->authGoogleBtn->sceneObject());
    // userChanges was 1 after signing in, so 2 marks the change made by signing out.
    ASSERT_TRUE(Until([this] { return userChanges == 2; })) << Errors();
    EXPECT_EQ(servicesAuth.signOuts, 1);
    EXPECT_EQ(user->authMethod(), "custom");
}

TEST_F(SettingsScreenTest, AFailedSignInOnlyMakesTheWindowUsableAgain) {
    window->services.signInAvailable = true;
    OpenSettings();
    Tap(window->authGoogleBtn->sceneObject());
    servicesAuth.Complete(FakeServicesAuth::Failure());
    // The failure arrives later, and a usable window is the sign that it was handled, so the
    // checks below wait for that.
    ASSERT_TRUE(Until([this] { return window->isInteractable(); })) << Errors();
    EXPECT_TRUE(window->isActive());
    EXPECT_EQ(userChanges, 0);
    EXPECT_FALSE(SettingsAction());
}

TEST_F(SettingsScreenTest, ClearHelpAndPrivacyPolicy) {
    OpenSettings();
    ASSERT_EQ(waits.Top()->screen, "settings");
    Tap(window->clearBtn->sceneObject());
    EXPECT_EQ(clears, 1);
    Tap(window->ppBtn->sceneObject());
    EXPECT_EQ(urls.opened, std::vector<std::string>{"https://example.org/folio/privacy"});
    Tap(window->helpBtn->sceneObject());
    Animate();
    ASSERT_TRUE(parts.helpWindow->isActive());
    EXPECT_EQ(waits.Top()->screen, "help");
    EXPECT_EQ(parts.helpWindow->text->text(),
              "Need help? Write to us and mention your user id.\nUser id: " + std::to_string(user->id()));
    Tap(parts.helpWindow->closeBtn->sceneObject());
    Animate();
    EXPECT_FALSE(parts.helpWindow->isActive());
    // Help was stacked above the settings, so closing it uncovers their entry again.
    EXPECT_EQ(waits.Top()->screen, "settings");
}

}  // namespace
}  // namespace folio::testing
