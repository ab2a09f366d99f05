/*
 * Turns each event into one JSON line and appends it to a file in the data folder. LogEvent and
 * outside callers meet in Write, which holds mutex_ while it gathers the time, the ids and the
 * parameters and hands the text to Append; that moves a full file aside, then opens, writes and
 * closes. The instance id is read from its own file, or made and stored there, when first needed.
 * CheckDependencies runs apart from this on worker_ and does not take mutex_.
 */
#include "platform/services/analytics/json_lines_sink.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "core/atomic_file.h"
#include "core/json.h"
#include "core/log.h"

namespace folio::Platform {

namespace {

// Whole seconds go through strftime and the remainder is added as three digits: 1500 ms after the
// epoch gives 1970-01-01T00:00:01.500Z.
std::string UtcText(Clock::TimePoint time) {
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis % 1000));
    return text;
}

// Opens for appending, creating the file owner-only.
int OpenForAppend(const std::filesystem::path& path) {
    // The mode counts only when this call creates the file; an existing file keeps its own
    // permissions.
    return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

bool EnsureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // create_directories also returns false for a folder that already exists, so the answer comes
    // from looking at the path afterwards.
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

JsonLinesAnalyticsSink::JsonLinesAnalyticsSink(std::filesystem::path folder, const Clock& clock)
    : folder_(std::move(folder)), clock_(clock) {}

JsonLinesAnalyticsSink::~JsonLinesAnalyticsSink() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

void JsonLinesAnalyticsSink::CheckDependencies(std::function<void(std::string status)> done) {
    if (worker_.joinable()) {
        // Assigning to a std::thread that is still joinable ends the process, so a second check
        // first waits for the earlier one, its callback included.
        worker_.join();
    }
    worker_ = std::thread([this, done = std::move(done)] {
        const std::filesystem::path path = folder_ / FILE_NAME;
        const int fd = EnsureFolder(folder_) ? OpenForAppend(path) : -1;
        if (fd < 0) {
            const int error = errno;
            done("cannot write " + path.string() + ": " + std::strerror(error));
            return;
        }
        ::close(fd);
        done("available");
    });
}

// GetAppInstanceId and Write call this with mutex_ held; it must not lock again, since std::mutex
// is not recursive.
std::optional<std::string> JsonLinesAnalyticsSink::LoadOrMakeInstanceId() {
    if (instanceId_) {
        return instanceId_;
    }
    const std::filesystem::path path = folder_ / INSTANCE_FILE_NAME;
    std::ifstream in(path);
    std::string stored;
    // Only a first line of exactly 32 lowercase hex digits is taken; a missing, shortened or
    // edited file leads to a new id.
    if (in && std::getline(in, stored) && stored.size() == 32 &&
        stored.find_first_not_of("0123456789abcdef") == std::string::npos) {
        instanceId_ = stored;
        return instanceId_;
    }
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return std::nullopt;
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string id;
    for (unsigned char byte : bytes) {
        // High half first: the byte 0xA7 becomes "a7", so 16 bytes give the 32 digits the check
        // above expects.
        id += HEX[byte >> 4];
        id += HEX[byte & 15];
    }
    try {
        EnsureFolder(folder_);
        WriteFileAtomically(path.string(), id + "\n");
    } catch (const FileWriteError&) {
        return std::nullopt;  // an id that would change every run is no instance id
    }
    instanceId_ = id;
    return instanceId_;
}

void JsonLinesAnalyticsSink::GetAppInstanceId(std::function<void(std::optional<std::string> id)> done) {
    std::optional<std::string> id;
    {
        std::lock_guard lock(mutex_);
        id = LoadOrMakeInstanceId();
    }
    // Called after the lock is released, so the callback may use the sink again.
    done(std::move(id));
}

void JsonLinesAnalyticsSink::SetCrashReportUserId(std::string_view id) {
    std::lock_guard lock(mutex_);
    crashUserId_ = std::string(id);
}

void JsonLinesAnalyticsSink::LogEvent(std::string_view name, const EventParameters& parameters) {
    Write("analytics", name, parameters);
}

void JsonLinesAnalyticsSink::Write(std::string_view source, std::string_view name, const EventParameters& parameters) {
    std::lock_guard lock(mutex_);
    Json line = Json::object();
    line["time"] = UtcText(clock_.Now());
    line["source"] = std::string(source);
    const std::optional<std::string> instance = LoadOrMakeInstanceId();
    line["instance_id"] = instance ? Json(*instance) : Json(nullptr);
    line["crash_user_id"] = crashUserId_ ? Json(*crashUserId_) : Json(nullptr);
    line["event"] = std::string(name);
    Json values = Json::object();
    for (const auto& [key, value] : parameters) {
        values[key] = value;
    }
    line["parameters"] = std::move(values);
    // Only the first failure is logged; warned_ is not reset, so later lost lines stay silent.
    if (!Append(line.dump() + "\n") && !warned_) {
        warned_ = true;
        Log::Warning("Analytics: cannot write " + (folder_ / FILE_NAME).string() + "; events are dropped");
    }
}

bool JsonLinesAnalyticsSink::Append(const std::string& line) {
    if (!EnsureFolder(folder_)) {
        return false;
    }
    const std::filesystem::path path = folder_ / FILE_NAME;
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    // An empty file is not rotated, even for a line over the limit. With 1048500 bytes stored, a
    // line of 100 would make 1048600, past 1048576, so the file is moved first. If the rename
    // fails, the line still goes to the old file.
    if (!error && size > 0 && size + line.size() > ROTATE_BYTES) {
        std::filesystem::rename(path, folder_ / ROTATED_FILE_NAME, error);
    }
    const int fd = OpenForAppend(path);
    if (fd < 0) {
        return false;
    }
    const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
    // A partial write counts as a failure too.
    return written == static_cast<ssize_t>(line.size());
}

}  // namespace folio::Platform
