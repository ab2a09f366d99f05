/*
 * Reads and writes the settings straight in the key-value store and keeps no copy, so a getter
 * reflects what is stored at that moment. The two switches also act at once: music on the mixer,
 * notifications on the scheduler. The static pointer lets code without a reference ask for the
 * text speed.
 */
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
    // Only the instance that still holds the pointer clears it; a newer one stays reachable.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Settings* Settings::instance() {
    return g_instance;
}

// The constructor does not touch the mixer, so a stored "off" is silent only after this call.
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
    // Only switching off acts on the scheduler; switching on just stores the value.
    if (!enabled && notification_ != nullptr) {
        notification_->Clear();
    }
}

bool Settings::IsTextSpeed(int32_t charactersPerSecond) {
    // A list and not a range, because 0 is a valid speed while 1 or 30 are not.
    return charactersPerSecond == TEXT_SPEED_SLOW || charactersPerSecond == TEXT_SPEED_NORMAL ||
           charactersPerSecond == TEXT_SPEED_FAST || charactersPerSecond == TEXT_SPEED_INSTANT;
}

int32_t Settings::GetTextSpeed() const {
    const int32_t stored = store_.GetInt(TEXT_SPEED_PREFS, TEXT_SPEED_DEFAULT);
    // A stored 30, for example, reads as 20; the store itself is not corrected.
    return IsTextSpeed(stored) ? stored : TEXT_SPEED_DEFAULT;
}

bool Settings::SetTextSpeed(int32_t charactersPerSecond) {
    if (!IsTextSpeed(charactersPerSecond)) {
        return false;
    }
    store_.SetInt(TEXT_SPEED_PREFS, charactersPerSecond);
    return true;
}

bool Settings::GetAutoAdvance() const { return store_.GetInt(AUTO_ADVANCE_PREFS, 0) == 1; }

void Settings::SetAutoAdvance(bool enabled) { store_.SetInt(AUTO_ADVANCE_PREFS, enabled ? 1 : 0); }

int32_t Settings::CurrentTextSpeed() {
    return g_instance != nullptr ? g_instance->GetTextSpeed() : TEXT_SPEED_DEFAULT;
}

void Settings::SetMusicState(bool enabled) {
    if (mixer_ != nullptr) {
        mixer_->SetFloat(MUSIC_PARAMETER, enabled ? MUSIC_ON_DECIBELS : MUSIC_OFF_DECIBELS);
    }
}

}  // namespace folio::User
