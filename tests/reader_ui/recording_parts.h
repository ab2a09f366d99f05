/*
 * Writes the calls made on a view, a background part and a music part into one CallLog in the
 * order they arrive, so a whole page turn can be compared as a list of strings. Each double keeps
 * a pointer to the log, which must outlive it. Loads are routines that log their name first and
 * raise a flag when done; showing the image or playing the music clears it. The view answers the
 * coordinator through OnProcessesEnd and OnPageReaded, either by itself or when the test calls
 * FinishHiding or Read.
 */
#pragma once
// Recording doubles of what the coordinator drives: a view that logs every call and waits for
// the test to read its page, and background, effect and music parts that log their loads.
#include <functional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "reader_ui/background_parts.h"
#include "reader_ui/view_behaviour.h"
#include "story/table_error.h"

namespace folio::testing {

using CallLog = std::vector<std::string>;

class RecordingView final : public Reader::UI::ViewBehaviour {
public:
    RecordingView(CallLog& log, std::string key) : log_(&log), key_(std::move(key)) {}

    std::string_view viewKey() const override { return key_; }
    void SetActive(bool isActive) override {
        log_->push_back(key_ + (isActive ? " on" : " off"));
        allProcessesEnd_ = isActive;
        active = isActive;
        // A quick hide reports its end inside this call. A slow one leaves that to FinishHiding,
        // with allProcessesEnd_ already set to false above.
        if (!isActive && !hidesSlowly) {
            OnProcessesEnd();
        }
    }
    void PreparePage(const Reader::Page& page, std::vector<Engine::Routine>&) override {
        log_->push_back(key_ + " prepare " + std::to_string(page.id));
        // Only the address is kept, so the page must stay alive for as long as OnStateUpdated may
        // read its id.
        current = &page;
        showing = false;
        // Thrown after the log line, so a failing page still leaves its "prepare" entry.
        if (failOnPage == page.id) {
            throw Reader::TableError("Selector has no variants");
        }
    }
    void OnStateUpdated(ShowState state) override {
        log_->push_back(key_ + (state == ShowState::ResourcesLoaded ? " loaded " : " shown ") +
                        std::to_string(current != nullptr ? current->id : -1));
        if (state == ShowState::BackgroundPlayed) {
            showing = true;
        }
    }
    // The player is done with the page.
    void Read() {
        // Cleared before OnPageReaded, since that call can start the next turn at once and a later
        // clear could wipe what the turn had set.
        showing = false;
        OnPageReaded();
    }
    // Ends a slow hide.
    void FinishHiding() { OnProcessesEnd(); }

    const Reader::Page* current = nullptr;
    bool showing = false;
    bool active = false;
    bool hidesSlowly = false;
    // With -1, no page that has a positive id fails.
    int32_t failOnPage = -1;

private:
    CallLog* log_;
    std::string key_;
};

// Loads take `loadFrames` frames.
class RecordingBackUI final : public Reader::UI::INovelBackUI {
public:
    explicit RecordingBackUI(CallLog& log) : log_(&log) {}
    const std::string& key() const override { return key_; }
    Engine::Routine LoadImage(std::string name) override { return Load(std::move(name)); }
    bool isLoading() const override { return loading_; }
    void ShowImage() override {
        log_->push_back("show back " + key_);
        loading_ = false;
    }
    const std::string& currentAnimation() const override { return animation_; }
    // Calls onEnd before returning, unless holdAnimation is set; then the callback waits in
    // pendingEnd for the test to call it at a moment of its choice.
    void Play(std::string_view animation, std::function<void()> onEnd) override {
        log_->push_back("play " + std::string(animation));
        animation_ = animation;
        if (holdAnimation) {
            pendingEnd = std::move(onEnd);
        } else {
            onEnd();
        }
    }
    void UnloadPrev() override {}
    void UnloadAll() override {
        log_->push_back("unload back");
        key_.clear();
    }
    bool holdAnimation = false;
    std::function<void()> pendingEnd;
    int loadFrames = 1;

private:
    // Takes the name by value so that the coroutine owns it across the waits. The key changes only
    // once the frames have passed, so key() keeps naming the old image during a load.
    Engine::Routine Load(std::string name) {
        log_->push_back("load back " + name);
        for (int i = 0; i < loadFrames; ++i) {
            co_await Engine::NextFrame();
        }
        key_ = name;
        loading_ = true;
    }
    CallLog* log_;
    std::string key_;
    std::string animation_;
    bool loading_ = false;
};

class RecordingSound final : public Reader::UI::ISoundTransition {
public:
    explicit RecordingSound(CallLog& log) : log_(&log) {}
    void Stop() override {
        log_->push_back("stop music");
        current_.clear();
    }
    bool IsCurrent(std::string_view name) const override { return name == current_; }
    Engine::Routine LoadClip(std::string name) override { return Load(std::move(name)); }
    bool isLoading() const override { return loading_; }
    void Play() override {
        log_->push_back("play music " + current_);
        loading_ = false;
    }
    void Dispose() override { current_.clear(); }

private:
    // Contains no wait, so a music load takes no frames of its own.
    Engine::Routine Load(std::string name) {
        log_->push_back("load music " + name);
        current_ = name;
        loading_ = true;
        co_return;
    }
    CallLog* log_;
    std::string current_;
    bool loading_ = false;
};

}  // namespace folio::testing
