/*
 * Runs each back-end hook inside one wrapper that logs an exception and returns an empty result,
 * so callers of Send see a failure and a switched-off setting alike, as nullopt.
 */
#include "services/platform_notification.h"

#include <exception>

#include "core/log.h"
#include "user/settings.h"

namespace folio::NNotification {

namespace {

template <class Call>
auto Guarded(std::string_view what, Call call) -> decltype(call()) {
    try {
        return call();
    } catch (const std::exception& e) {
        Log::Warning(std::string("Notifications: ") + std::string(what) + " failed: " + e.what());
    } catch (...) {
        Log::Warning(std::string("Notifications: ") + std::string(what) + " failed");
    }
    // Reached only after a catch: a value-initialized result, which is nullopt for the optional
    // calls and nothing for the void ones.
    return decltype(call())();
}

}  // namespace

bool PlatformNotification::NotifyEnabled() const {
    const User::Settings* settings = settings_ ? settings_ : User::Settings::instance();
    return !settings || settings->GetNotify();
}

void PlatformNotification::Init() {
    Guarded("start", [this] { InitInternal(); });
}

std::optional<std::string> PlatformNotification::Send(std::string_view title, std::string_view text,
                                                      std::string_view data, Clock::TimePoint fireTime) {
    // The switch is read on each send, so a change applies to the next one. Cancel and Clear do
    // not ask it, so what is already scheduled can still be removed.
    if (!NotifyEnabled()) {
        return std::nullopt;
    }
    return Guarded("send", [&] { return SendInternal(title, text, data, fireTime); });
}

void PlatformNotification::Cancel(std::string_view id) {
    Guarded("cancel", [&] { CancelInternal(id); });
}

void PlatformNotification::Clear() {
    Guarded("clear", [this] { ClearInternal(); });
}

std::optional<std::string> PlatformNotification::GetLastData() {
    return Guarded("read the opening data", [this] { return GetLastDataInternal(); });
}

}  // namespace folio::NNotification
