#include "user/settings.h"

namespace folio::User {
namespace {

Settings* g_instance = nullptr;

}  // namespace

Settings::Settings(Platform::IKeyValueStore& store, Engine::AudioMixer* mixer,
                   Platform::INotificationScheduler* notification)
    : store_(store), mixer_(mixer), notification_(notification) {
    g_instance = this;
}

Settings::~Settings() {
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Settings* Settings::instance() {
    return g_instance;
}

void Settings::Start() {
    SetMusicState(GetMusic());
}

bool Settings::GetMusic() const {
    return store_.GetInt(MUSIC_PREFS, 1) == 1;
}

void Settings::SetMusic(bool enabled) {
    store_.SetInt(MUSIC_PREFS, enabled ? 1 : 0);
    SetMusicState(enabled);
}

bool Settings::GetNotify() const {
    return store_.GetInt(NOTIFY_PREFS, 1) == 1;
}

void Settings::SetNotify(bool enabled) {
    store_.SetInt(NOTIFY_PREFS, enabled ? 1 : 0);
    if (!enabled && notification_ != nullptr) {
        notification_->Clear();
    }
}

void Settings::SetMusicState(bool enabled) {
    if (mixer_ != nullptr) {
        mixer_->SetFloat(MUSIC_PARAMETER, enabled ? MUSIC_ON_DECIBELS : MUSIC_OFF_DECIBELS);
    }
}

}  // namespace folio::User
