#include "core/log.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace folio {
namespace {

struct Entry {
    Log::Handle handle;
    std::shared_ptr<const Log::Listener> listener;
};

struct Registry {
    std::mutex mutex;
    std::vector<Entry> entries;
    Log::Handle next = 1;
};

Registry& GetRegistry() {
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

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}
void Log::Exception(const std::exception& e) {
    Write(LogLevel::Exception, e.what());
}

void Log::Exception(std::exception_ptr e) {
    if (!e) {
        return;
    }
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Write(LogLevel::Exception, ex.what());
    } catch (...) {
        Write(LogLevel::Exception, "unknown exception");
    }
}

void Log::Write(LogLevel level, std::string_view message) {
    // Snapshot under the lock, call outside it: listeners may log or unsubscribe.
    std::vector<std::shared_ptr<const Listener>> snapshot;
    {
        Registry& registry = GetRegistry();
        std::lock_guard lock(registry.mutex);
        snapshot.reserve(registry.entries.size());
        for (const Entry& entry : registry.entries) {
            snapshot.push_back(entry.listener);
        }
    }
    for (const auto& listener : snapshot) {
        (*listener)(level, message);
    }
}

Log::Handle Log::AddListener(Listener listener) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    Handle handle = registry.next++;
    registry.entries.push_back({handle, std::make_shared<const Listener>(std::move(listener))});
    return handle;
}

void Log::RemoveListener(Handle handle) {
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase_if(registry.entries,
                  [handle](const Entry& entry) { return entry.handle == handle; });
}

}  // namespace folio
