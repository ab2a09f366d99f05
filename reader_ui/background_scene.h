#pragma once
// The reader scene's background, built into a layer of the canvas: a holder 1.2 screen widths
// wide that the shifter slides between its left and right positions (it starts at the right),
// holding the previous and current picture slots, the previous and current effect holders and
// a black veil, with the animator that plays the background animations; and two looping
// sources on the mixer's "Music" group for the music.
//
// Background animations: "fade_in" (1 s: the picture fades in over the previous one or black),
// "fade_out" (0.6 s: the veil darkens over the old picture; 0.6 s: it lifts off the new one),
// "slow_pan" (2 s: an eased drift from 1.1x back to place) and "shake" (0.5 s: a damped swing).

#include <string>

namespace folio::Engine {
class AudioMixer;
class IAudioBackend;
class SceneObject;
}  // namespace folio::Engine
namespace folio::Loading {
class ResourcesContainer;
}

namespace folio::Reader::UI {

class NovelBackEffect;
class NovelBackShifter;
class NovelBackUI;
class SoundTransition;

inline constexpr const char* MUSIC_GROUP = "Music";
// The holder's width in screen widths: room for the shifter to slide it.
inline constexpr float BACKGROUND_HOLDER_WIDTH = 1.2f;
inline constexpr float FADE_IN_TIME = 1.0f;
inline constexpr float FADE_OUT_STEP_TIME = 0.6f;
inline constexpr float SLOW_PAN_TIME = 2.0f;
inline constexpr float SLOW_PAN_SCALE = 1.1f;
inline constexpr float SHAKE_TIME = 0.5f;

struct BackgroundServices {
    Loading::ResourcesContainer* resources = nullptr;
    // The music plays through the mixer's "Music" group on this backend (none: silent).
    const Engine::AudioMixer* mixer = nullptr;
    Engine::IAudioBackend* audio = nullptr;
};

struct BackgroundParts {
    Engine::SceneObject* holder = nullptr;
    Engine::SceneObject* veil = nullptr;
    NovelBackUI* backUI = nullptr;
    NovelBackEffect* backEffect = nullptr;
    NovelBackShifter* shifter = nullptr;
    SoundTransition* sound = nullptr;
};

BackgroundParts BuildBackground(Engine::SceneObject& layer, const BackgroundServices& services);

}  // namespace folio::Reader::UI
