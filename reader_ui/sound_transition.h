#pragma once
// The background music, cross-faded between audio sources used in turn: a new clip loads into
// the next source while the one playing fades out, and fades in once it is played. A source
// that has faded to silence stops and gives its clip up; the clip is released from the
// chapter's container only when no other source still names it (the same music may come back
// within a fade).

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "reader_ui/background_parts.h"

namespace folio::Engine {
class AudioSource;
}
namespace folio::Loading {
class ResourcesContainer;
}

namespace folio::Reader::UI {

class SoundTransition final : public Engine::Component, public ISoundTransition {
public:
    SoundTransition() : Component(Engine::Tick::Update) {}

    // Set in the scene.
    Loading::ResourcesContainer* resources = nullptr;
    // Seconds for a full fade in or out; 0 or less switches at once.
    float transitionTime = 0.5f;
    std::vector<Engine::AudioSource*> sources;

    bool IsCurrent(std::string_view name) const override;
    // A clip the chapter lacks is logged and the music playing goes on.
    Engine::Routine LoadClip(std::string name) override;
    bool isLoading() const override { return isLoading_; }
    void Play() override;
    void Stop() override { isPlaying_ = false; }
    void Dispose() override;

    bool isPlaying() const { return isPlaying_; }
    size_t sourceIndex() const { return sourceIndex_; }
    // The clip name of each source's slot (empty: none).
    const std::vector<std::string>& resNames() const { return resNames_; }

protected:
    void Update(float dt) override;

private:
    void EnsureSlots();
    // Stops the source, takes its clip and releases the slot's clip unless another slot names it.
    void Empty(size_t index);

    bool isLoading_ = false;
    std::vector<std::string> resNames_;
    size_t sourceIndex_ = 0;
    bool isPlaying_ = false;
};

}  // namespace folio::Reader::UI
