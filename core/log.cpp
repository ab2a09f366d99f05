/*
 * Passes each log entry to the registered listeners, in the order they were added. The level
 * helpers and the exception overloads build a LogEntry and end in Write(const LogEntry&), which
 * copies the listener pointers from one mutex-guarded registry and calls them without the lock. An
 * entry holds views of its texts, so a listener that keeps one past its call must copy the
 * strings.
 */
#include "core/log.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace folio {
namespace {

struct Entry {
    Log::Handle handle;
    // Shared so that a snapshot taken in Write keeps the function alive when the listener is
    // removed before its turn; it is still called for that entry.
    std::shared_ptr<const Log::EntryListener> listener;
};

std::string Demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name != nullptr ? name : type.name();
    // __cxa_demangle allocates the name with malloc, so it is released here after the copy;
    // freeing null does nothing.
    std::free(name);
    return out;
}

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    Log::Handle next = 1;
};

Registry& GetRegistry() {
    // Built on first use, so static objects elsewhere can log or subscribe during their own
    // start-up.
    static Registry registry;
    return registry;
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
        case LogLevel::Exception:
            return "EXCEPTION";
    }
    return "UNKNOWN";
}

std::string DescribeLocation(const SourceLocation& where) {
    std::string_view file = where.file;
    const size_t last = file.rfind('/');
    // For "/src/ui/shutter.cpp" the slashes found are at 7 and 4, so five characters go and
    // "ui/shutter.cpp" stays. A slash at 0 has nothing before it, and last - 1 would wrap round.
    if (last != std::string_view::npos && last > 0) {
        const size_t parent = file.rfind('/', last - 1);
        file.remove_prefix(parent == std::string_view::npos ? 0 : parent + 1);
    }
    std::string out(file);
    out += ':';
    out += std::to_string(where.line);
    out += " in ";
    out += where.function;
    return out;
}

void Log::Info(std::string_view message, SourceLocation where) {
    Write(LogLevel::Info, message, where);
}
void Log::Warning(std::string_view message, SourceLocation where) {
    Write(LogLevel::Warning, message, where);
}
void Log::Error(std::string_view message, SourceLocation where) {
    Write(LogLevel::Error, message, where);
}
void Log::Exception(const std::exception& e, SourceLocation where) {
    // typeid on the reference gives the thrown object's dynamic type, not std::exception.
    const std::string type = Demangled(typeid(e));
    Write(LogEntry{LogLevel::Exception, e.what(), where, type});
}

void Log::Exception(std::exception_ptr e, SourceLocation where) {
    if (!e) {
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Exception(ex, where);
    } catch (...) {
        Write(LogEntry{LogLevel::Exception, "unknown exception", where, "unknown"});
    }
}

void Log::Write(LogLevel level, std::string_view message, SourceLocation where) {
    Write(LogEntry{level, message, where, {}});
}

void Log::Write(const LogEntry& entry) {
    // Snapshot under the lock, call outside it: listeners may log or unsubscribe.
    std::vector<std::shared_ptr<const EntryListener>> snapshot;
    {
        Registry& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        snapshot.reserve(registry.entries.size());
        for (const Entry& registered : registry.entries) {
            snapshot.push_back(registered.listener);
        }
    }
    for (const auto& listener : snapshot) {
        (*listener)(entry);
    }
}

Log::Handle Log::AddListener(Listener listener) {
    return AddEntryListener(
        [listener = std::move(listener)](const LogEntry& entry) { listener(entry.level, entry.message); });
}

Log::Handle Log::AddEntryListener(EntryListener listener) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    // Handles count up from 1 and are not reused, so a stale one cannot remove a later listener.
    Handle handle = registry.next++;
    registry.entries.push_back({handle, std::make_shared<const EntryListener>(std::move(listener))});
    return handle;
}

void Log::RemoveListener(Handle handle) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.entries,
                  [handle](const Entry& entry) { return entry.handle == handle; });
}

}  // namespace folio
