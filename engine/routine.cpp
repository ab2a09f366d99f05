/*
 * Runs coroutines over many frames, each started one held by a RoutineTask that records what it
 * waits for. Start runs the first step; awaiting a wait object writes the condition into the task
 * and suspends; Step tests the conditions and resumes the task's leaf. Nested routines share the
 * task of the outermost one, and leaf moves down to a child when it is awaited and back up when it
 * ends. Finished tasks stay in the list until Compact removes them, which waits while busy_ shows
 * that the list or a task is in use.
 */
#include "engine/routine.h"

#include <algorithm>

#include "core/log.h"
#include "engine/frame_loop.h"

namespace folio::Engine {

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle finished) noexcept {
    promise_type& promise = finished.promise();
    if (promise.continuation) {
        if (promise.task != nullptr) {
            // leaf must point at the parent again before it continues, since its next wait will be
            // resumed through leaf.
            promise.task->leaf = promise.continuation;
        }
        return promise.continuation;
    }
    // The outermost routine has nobody to continue, so control returns to Resume. The frame stays
    // suspended at its end, where done() and the failure can still be read.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& promise = child.promise();
    // Sharing the task lets waits inside the child suspend the whole chain. Returning the child's
    // handle starts it at once, without waiting for a frame.
    promise.task = parent.promise().task;
    promise.continuation = parent;
    if (promise.task != nullptr) {
        promise.task->leaf = child;
    }
    return child;
}

void Routine::NestedAwaiter::await_resume() const {
    if (child && child.promise().failure) {
        std::rethrow_exception(child.promise().failure);
    }
}

bool RoutineHandle::isRunning() const { return runner_ != nullptr && runner_->IsRunning(id_); }

namespace detail {
// The routine must have a task already: Start sets it for the root and NestedAwaiter hands it on
// to children.
RoutineTask& TaskOf(Routine::Handle h) { return *h.promise().task; }
}  // namespace detail

void NextFrame::await_suspend(Routine::Handle h) noexcept {
    task = &detail::TaskOf(h);
    task->wait = RoutineWait::NextFrame;
    task->waitFrame = task->runner->frame();
}

float NextFrame::await_resume() const noexcept { return task != nullptr ? task->runner->deltaTime() : 0.0f; }

void WaitSeconds::await_suspend(Routine::Handle h) noexcept {
    task = &detail::TaskOf(h);
    task->wait = RoutineWait::Seconds;
    task->waitFrame = task->runner->frame();
    task->waitUntil = task->runner->time() + static_cast<double>(seconds);
}

// The delta of the frame that resumes the routine, not the whole time waited.
float WaitSeconds::await_resume() const noexcept { return task != nullptr ? task->runner->deltaTime() : 0.0f; }

void WaitFor::await_suspend(Routine::Handle h) noexcept {
    RoutineTask& task = detail::TaskOf(h);
    task.wait = RoutineWait::Routine;
    task.waitFrame = task.runner->frame();
    // Step looks this id up in the task's own runner, so it has to name a routine of that runner.
    task.waitRoutine = handle.id();
}

Routine RunInOrder(std::vector<Routine> routines) {
    for (auto& routine : routines) {
        // The move only selects the co_await overload for rvalues; the vector, held in this
        // coroutine's frame, goes on owning each routine.
        co_await std::move(routine);
    }
}

RoutineRunner::~RoutineRunner() { StopEverything(); }

uint64_t RoutineRunner::frame() const { return source_ != nullptr ? source_->frameCount() : frame_; }
double RoutineRunner::time() const { return source_ != nullptr ? source_->preciseTime() : time_; }
float RoutineRunner::deltaTime() const { return source_ != nullptr ? source_->deltaTime() : dt_; }

RoutineHandle RoutineRunner::Start(Component* owner, Routine routine) {
    if (!routine.valid() || routine.done()) {
        return {};
    }
    Compact();
    auto task = std::make_unique<RoutineTask>();
    task->id = nextId_++;
    task->owner = owner;
    task->runner = this;
    task->leaf = routine.handle_;
    task->root = std::move(routine);
    // Must precede Resume, because the first wait reads the task from the promise. The task is a
    // heap object, so this pointer holds when tasks_ grows.
    task->root.handle_.promise().task = task.get();
    RoutineTask& started = *task;
    tasks_.push_back(std::move(task));
    RoutineHandle handle(this, started.id);
    Resume(started);
    return handle;
}

void RoutineRunner::Resume(RoutineTask& task) {
    // Cleared before resuming, since the body records its next wait during resume().
    task.wait = RoutineWait::None;
    task.running = true;
    ++busy_;
    task.leaf.resume();
    --busy_;
    task.running = false;
    // `finished` is also set when the body stopped itself; its frame could not be destroyed while
    // running, so Finish is called again here.
    if (task.root.done() || task.finished) {
        Routine::Handle root = task.root.handle_;
        if (root && root.done() && root.promise().failure) {
            Log::Exception(root.promise().failure);
        }
        Finish(task);
    }
}

void RoutineRunner::Finish(RoutineTask& task) {
    // Set before the frame is destroyed, so code run by its destructors already sees the routine
    // as ended.
    task.finished = true;
    hasFinished_ = true;
    // Destroying the frame runs the destructors of the routine's locals; a running frame is
    // destroyed by Resume once it has suspended.
    if (!task.running) {
        task.root = Routine();
        task.leaf = {};
    }
}

RoutineTask* RoutineRunner::Find(uint64_t id) const {
    for (const auto& task : tasks_) {
        if (task->id == id) {
            return task->finished ? nullptr : task.get();
        }
    }
    return nullptr;
}

bool RoutineRunner::IsRunning(uint64_t id) const { return id != 0 && Find(id) != nullptr; }

size_t RoutineRunner::runningCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& t) { return !t->finished; }));
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (handle.runner_ != this) {
        return;
    }
    if (RoutineTask* task = Find(handle.id_)) {
        Finish(*task);
    }
}

void RoutineRunner::StopAll(const Component* owner) {
    // Index loop: destroying a frame may start or stop other routines.
    ++busy_;
    // The size is read again on each pass, so a routine this owner starts from such a destructor
    // is stopped too.
    for (size_t i = 0; i < tasks_.size(); ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.owner == owner && !task.finished) {
            Finish(task);
        }
    }
    --busy_;
}

void RoutineRunner::StopEverything() {
    ++busy_;
    for (size_t i = 0; i < tasks_.size(); ++i) {
        if (!tasks_[i]->finished) {
            Finish(*tasks_[i]);
        }
    }
    --busy_;
}

void RoutineRunner::Step(uint64_t frame, double time, float dt) {
    frame_ = frame;
    time_ = time;
    dt_ = dt;
    ++busy_;
    // Routines started during the step had their first step already.
    const size_t count = tasks_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineTask& task = *tasks_[i];
        if (task.finished || task.running) {
            continue;
        }
        bool ready = false;
        switch (task.wait) {
            case RoutineWait::None: ready = true; break;
            case RoutineWait::NextFrame: ready = frame > task.waitFrame; break;
            // A 0.5 second wait begun in frame 10 at time 2.0 ends in the first later frame whose
            // time is at least 2.5; a wait of 0 still skips to the next frame.
            case RoutineWait::Seconds: ready = frame > task.waitFrame && time >= task.waitUntil; break;
            case RoutineWait::Predicate: ready = frame > task.waitFrame && task.predicate(task.predicateContext); break;
            // If the awaited routine stands earlier in the list and ends in this step, the waiter
            // resumes in the same step; if it stands later, in the next one.
            case RoutineWait::Routine: ready = frame > task.waitFrame && !IsRunning(task.waitRoutine); break;
        }
        if (ready) {
            Resume(task);
        }
    }
    --busy_;
    Compact();
}

void RoutineRunner::Compact() {
    // Above zero, a caller further up still holds an index or a task reference that erasing would
    // break.
    if (busy_ > 0 || !hasFinished_) {
        return;
    }
    for (auto& task : tasks_) {
        if (task->finished && !task->running) {
            task->root = Routine();
        }
    }
    std::erase_if(tasks_, [](const auto& t) { return t->finished && !t->running; });
    hasFinished_ = false;
}

}  // namespace folio::Engine
