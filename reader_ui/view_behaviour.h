#pragma once
// The contract between a view (one screen layout that presents pages) and the coordinator.
// For every page the coordinator calls PreparePage, runs the preparation routines, calls
// LoadResources, runs the load routines (its own background loads first), then
// OnStateUpdated(ResourcesLoaded) and, once the background animation has played and
// onPageReaded is set, OnStateUpdated(BackgroundPlayed). The view calls OnPageReaded() when the
// player is done with the page. A view switched off with work left (a window still hiding)
// clears allProcessesEnd and reports the end through OnProcessesEnd().
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "story/record.h"

namespace folio::Reader::UI {

class ReaderUI;

// Price keys of the variants already bought in this novel (owned by the chapter controller).
using SavedVariants = std::set<std::string, std::less<>>;

class ViewBehaviour : public Engine::Component {
public:
    enum class ShowState : int32_t { ResourcesLoaded = 0, BackgroundPlayed = 1 };

    ViewBehaviour() : Component(Engine::Tick::None) {}

    bool allProcessesEnd() const { return allProcessesEnd_; }
    std::function<void()> onProcessedEnd;
    std::function<void()> onPageReaded;

    virtual std::string_view viewKey() const = 0;
    virtual void Init(ReaderUI& ui, const SavedVariants& savedVariants);
    virtual void SetActive(bool isActive);
    virtual void PreparePage(const Page& page, std::vector<Engine::Routine>& prepareRoutines) = 0;
    virtual void LoadResources(const Page& page, std::vector<Engine::Routine>& loadRoutines);
    virtual void OnStateUpdated(ShowState state);

    void OnProcessesEnd();
    void OnPageReaded();

    ReaderUI* readerUI() const { return readerUI_; }
    const SavedVariants* savedVariants() const { return savedVariants_; }

protected:
    bool allProcessesEnd_ = false;
    ReaderUI* readerUI_ = nullptr;
    const SavedVariants* savedVariants_ = nullptr;
};

}  // namespace folio::Reader::UI
