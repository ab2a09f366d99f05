#pragma once
// Process-wide log with listeners. Every subsystem reports through it; sinks (the terminal,
// the diagnostics file, the error reporter) subscribe as listeners. Safe to call from any
// thread: listeners run on the calling thread, outside the log's lock, so a listener may log.

#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>

namespace folio {

enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2, Exception = 3 };

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view message)>;
    using Handle = uint64_t;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    // An uncaught failure: the message is the exception's own text.
    static void Exception(const std::exception& e);
    static void Exception(std::exception_ptr e);

    static void Write(LogLevel level, std::string_view message);

    static Handle AddListener(Listener listener);
    // Removes exactly the listener added under `handle`; unknown handles are ignored.
    static void RemoveListener(Handle handle);
};

// Subscribes for the lifetime of the object (tests, tools).
class ScopedLogListener {
public:
    explicit ScopedLogListener(Log::Listener listener)
        : handle_(Log::AddListener(std::move(listener))) {}
    ~ScopedLogListener() { Log::RemoveListener(handle_); }
    ScopedLogListener(const ScopedLogListener&) = delete;
    ScopedLogListener& operator=(const ScopedLogListener&) = delete;

private:
    Log::Handle handle_;
};

}  // namespace folio
