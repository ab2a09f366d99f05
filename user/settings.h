#pragma once
// The player's two device switches, kept in the device's key-value store: music (the
// mixer's exposed "Music" volume) and local notifications. Reached through the static
// instance.

#include <string_view>

#include "engine/audio.h"
#include "platform/device/notification_service.h"
#include "platform/storage/key_value_store.h"

namespace folio::User {

class Settings {
public:
    static constexpr std::string_view MUSIC_PREFS = "MusicEnabled";
    static constexpr std::string_view NOTIFY_PREFS = "NotifyEnabled";
    static constexpr std::string_view MUSIC_PARAMETER = "Music";
    static constexpr float MUSIC_ON_DECIBELS = 0.0f;
    static constexpr float MUSIC_OFF_DECIBELS = -80.0f;

    // The mixer and the scheduler may be absent (tools, tests).
    Settings(Platform::IKeyValueStore& store, Engine::AudioMixer* mixer,
             Platform::INotificationScheduler* notification);
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static Settings* instance();

    // Applies the stored music state to the mixer.
    void Start();

    // On exactly when the stored value is 1 (default 1).
    bool GetMusic() const;
    void SetMusic(bool enabled);
    bool GetNotify() const;
    // Off also cancels every scheduled notification.
    void SetNotify(bool enabled);

private:
    void SetMusicState(bool enabled);

    Platform::IKeyValueStore& store_;
    Engine::AudioMixer* mixer_;
    Platform::INotificationScheduler* notification_;
};

}  // namespace folio::User
