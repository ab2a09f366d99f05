#pragma once
// Every callback the engine runs on behalf of someone else (hooks, queued actions, deferred
// calls, routines, component callbacks) goes through SafeCall: a failure ends only that
// callback and reaches the log, and the frame goes on.

#include <exception>
#include <utility>

#include "core/log.h"

namespace folio::Engine {

template <class F, class... Args>
void SafeCall(F&& f, Args&&... args) noexcept {
    try {
        std::forward<F>(f)(std::forward<Args>(args)...);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

}  // namespace folio::Engine
