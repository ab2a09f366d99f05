#pragma once
// The player's two device switches, kept in the device's key-value store: music (the
// mixer's exposed "Music" volume) and local notifications. Reached through the static
// instance.

#include <cstdint>
#include <string_view>

#include "engine/audio.h"
#include "platform/device/notification_service.h"
#include "platform/storage/key_value_store.h"

namespace folio::User {

class Settings {
public:
    static constexpr std::string_view MUSIC_PREFS = "MusicEnabled";
    static constexpr std::string_view NOTIFY_PREFS = "NotifyEnabled";
    // Typing speed of the reader's windows, in characters per second; 0 shows texts at once.
    static constexpr std::string_view TEXT_SPEED_PREFS = "TextSpeed";
    static constexpr int32_t TEXT_SPEED_SLOW = 20;
    static constexpr int32_t TEXT_SPEED_NORMAL = 40;
    static constexpr int32_t TEXT_SPEED_FAST = 80;
    static constexpr int32_t TEXT_SPEED_INSTANT = 0;
    static constexpr int32_t TEXT_SPEED_DEFAULT = TEXT_SPEED_SLOW;
    // The reader turns pages that wait only for a tap by itself: 1 on, anything else off.
    static constexpr std::string_view AUTO_ADVANCE_PREFS = "AutoAdvance";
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
    // One of the four speeds; a stored value that is none of them reads as the default.
    int32_t GetTextSpeed() const;
    // Values other than the four speeds are refused (false, nothing stored).
    bool SetTextSpeed(int32_t charactersPerSecond);
    static bool IsTextSpeed(int32_t charactersPerSecond);
    // The text speed in use: the stored one, or the default without a settings instance.
    static int32_t CurrentTextSpeed();
    // Off (0) unless stored on.
    bool GetAutoAdvance() const;
    void SetAutoAdvance(bool enabled);

private:
    void SetMusicState(bool enabled);

    Platform::IKeyValueStore& store_;
    Engine::AudioMixer* mixer_;
    Platform::INotificationScheduler* notification_;
};

}  // namespace folio::User
