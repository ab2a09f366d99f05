/*
 * Keeps pointers to the coordinator and the saved variants, so both must outlive their use here.
 * The hooks do nothing until a view overrides them.
 */
#include "reader_ui/view_behaviour.h"

namespace folio::Reader::UI {

void ViewBehaviour::Init(ReaderUI& ui, const SavedVariants& savedVariants) {
    readerUI_ = &ui;
    savedVariants_ = &savedVariants;
}

void ViewBehaviour::SetActive(bool /*isActive*/) {}

void ViewBehaviour::LoadResources(const Page& /*page*/,
                                  std::vector<Engine::Routine>& /*loadRoutines*/) {}

void ViewBehaviour::OnStateUpdated(ShowState /*state*/) {}

void ViewBehaviour::OnProcessesEnd() {
    // Set before the callback, which may read it.
    allProcessesEnd_ = true;
    if (onProcessedEnd) {
        // The callback may replace itself; call a copy.
        auto callback = onProcessedEnd;
        callback();
    }
}

void ViewBehaviour::OnPageReaded() {
    if (onPageReaded) {
        auto callback = onPageReaded;
        callback();
    }
}

}  // namespace folio::Reader::UI
