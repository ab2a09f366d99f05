#pragma once
// Process-wide log with listeners. Every subsystem reports through it; sinks (the terminal,
// the diagnostics file, the error reporter) subscribe as listeners. Safe to call from any
// thread: listeners run on the calling thread, outside the log's lock, so a listener may log.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace folio {

enum class LogLevel : int32_t { Info = 0, Warning = 1, Error = 2, Exception = 3 };

std::string_view LogLevelName(LogLevel level);

// Where a line was logged. The compilers' built-ins stand in for SourceLocation, which
// clang 14 cannot give with this standard library.
struct SourceLocation {
    const char* file = "";
    unsigned line = 0;
    const char* function = "";
    static constexpr SourceLocation Current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE(),
                                            const char* function = __builtin_FUNCTION()) {
        return SourceLocation{file, line, function};
    }
};

// One line as the listeners that want its origin see it.
struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string_view message;
    // Where it was logged.
    SourceLocation where;
    // The exception's type name for an uncaught failure; empty otherwise.
    std::string_view exceptionType;
};

// "ui/shutter.cpp:42 in Open": the last two parts of the file's path, the line, the function.
std::string DescribeLocation(const SourceLocation& where);

class Log {
public:
    using Listener = std::function<void(LogLevel, std::string_view message)>;
    using EntryListener = std::function<void(const LogEntry& entry)>;
    using Handle = uint64_t;

    static void Info(std::string_view message, SourceLocation where = SourceLocation::Current());
    static void Warning(std::string_view message, SourceLocation where = SourceLocation::Current());
    static void Error(std::string_view message, SourceLocation where = SourceLocation::Current());
    // An uncaught failure: the message is the exception's own text.
    static void Exception(const std::exception& e, SourceLocation where = SourceLocation::Current());
    static void Exception(std::exception_ptr e, SourceLocation where = SourceLocation::Current());

    static void Write(LogLevel level, std::string_view message,
                      SourceLocation where = SourceLocation::Current());
    static void Write(const LogEntry& entry);

    static Handle AddListener(Listener listener);
    static Handle AddEntryListener(EntryListener listener);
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
