#pragma once
// Routines: steps that run over several frames, written as C++20 coroutines.
//
//   Routine Blink(Image& image) {
//       for (;;) { image.SetEnabled(!image.enabled()); co_await WaitSeconds(0.5f); }
//   }
//   component.StartRoutine(Blink(image));
//
// A routine body may co_await NextFrame() (the result is that frame's delta time),
// WaitSeconds(s), WaitUntil(predicate), WaitFor(handle) of another running routine, or another
// Routine, which then runs inside it to its end (its failure rethrows in the awaiting body).
// A Routine does nothing until it is started by a component or awaited; the RoutineRunner then
// runs its first step at once and resumes it in the Routines phase of later frames. Waiting
// allocates nothing: each wait is recorded in the routine's task.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace folio::Engine {

class Component;
class FrameLoop;
class RoutineRunner;
struct RoutineTask;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle finished) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineTask* task = nullptr;
        // The routine awaiting this one, resumed when this one ends.
        Handle continuation;
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };

    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() const;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }

    NestedAwaiter operator co_await() && noexcept { return NestedAwaiter{handle_}; }

private:
    friend class RoutineRunner;
    explicit Routine(Handle handle) : handle_(handle) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

// Names one routine started by a component; stays safe to use after the routine has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool isRunning() const;
    uint64_t id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    friend class RoutineRunner;
    RoutineHandle(const RoutineRunner* runner, uint64_t id) : runner_(runner), id_(id) {}
    const RoutineRunner* runner_ = nullptr;
    uint64_t id_ = 0;
};

enum class RoutineWait : uint8_t { None, NextFrame, Seconds, Predicate, Routine };

struct RoutineTask {
    uint64_t id = 0;
    Component* owner = nullptr;
    RoutineRunner* runner = nullptr;
    Routine root;
    // The innermost routine of the chain: the one to resume.
    Routine::Handle leaf;
    RoutineWait wait = RoutineWait::None;
    uint64_t waitFrame = 0;
    double waitUntil = 0;
    uint64_t waitRoutine = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicateContext = nullptr;
    bool running = false;
    bool finished = false;
};

// Resumes the started routines, in the order they were started, once per frame.
class RoutineRunner {
public:
    RoutineRunner() = default;
    ~RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;

    // Takes ownership and runs the first step at once.
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component* owner);
    void StopEverything();
    bool IsRunning(uint64_t id) const;
    size_t runningCount() const;

    // The Routines phase of a frame: `frame` is the frame number and `time` the frame time.
    void Step(uint64_t frame, double time, float dt);

    // With a loop, the frame, time and delta are always the loop's current ones, so that a
    // routine started in any phase before the Routines phase is not resumed twice in its first
    // frame. Without one they are those of the last Step.
    void SetFrameSource(const FrameLoop* loop) { source_ = loop; }
    uint64_t frame() const;
    double time() const;
    float deltaTime() const;

private:
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);
    RoutineTask* Find(uint64_t id) const;
    void Compact();

    const FrameLoop* source_ = nullptr;
    std::vector<std::unique_ptr<RoutineTask>> tasks_;
    uint64_t nextId_ = 1;
    uint64_t frame_ = 0;
    double time_ = 0;
    float dt_ = 0;
    // Above zero while the task list is being walked or a routine runs: no compaction then.
    int busy_ = 0;
    bool hasFinished_ = false;
};

namespace detail {
RoutineTask& TaskOf(Routine::Handle h);
}

struct NextFrame {
    RoutineTask* task = nullptr;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    float await_resume() const noexcept;
};

struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    RoutineTask* task = nullptr;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    float await_resume() const noexcept;
};

// Waits until `predicate()` is true; it is checked once per frame from the next frame on
// (and not at all when it is already true). GCC 12 destroys the predicate of a WaitUntil
// written inside the co_await once too often: when it captures anything with a destructor
// (a shared_ptr, a weak_ptr, a string), name the awaiter first:
//   auto ready = WaitUntil([token] { return !token.expired(); });
//   co_await ready;
template <class Predicate>
struct WaitUntil {
    explicit WaitUntil(Predicate p) : predicate(std::move(p)) {}
    Predicate predicate;
    bool await_ready() { return predicate(); }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineTask& task = detail::TaskOf(h);
        task.wait = RoutineWait::Predicate;
        task.waitFrame = task.runner->frame();
        task.predicate = [](void* self) { return static_cast<WaitUntil*>(self)->predicate(); };
        task.predicateContext = this;
    }
    void await_resume() const noexcept {}
};

// Waits until another started routine has ended (or was stopped).
struct WaitFor {
    explicit WaitFor(RoutineHandle h) : handle(h) {}
    RoutineHandle handle;
    bool await_ready() const noexcept { return !handle.isRunning(); }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};

// Runs the routines one at a time, in order, each to its end. A failure ends the list there
// (the rest does not run) and goes on to whatever awaits it, like any nested routine: a step
// that depends on its preparations never runs after one of them failed.
Routine RunInOrder(std::vector<Routine> routines);

}  // namespace folio::Engine
