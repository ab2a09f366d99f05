/*
 * Sends events to three backends and keeps a local record of what was already reported. The record
 * is read on first use through info(), changed in memory and written back by Save. Save and
 * MarkMilestone use info_ directly, so info() must have run before either of them.
 */
#include "services/analytics.h"

#include <exception>
#include <limits>

#include "core/atomic_file.h"
#include "core/json_utils.h"
#include "core/log.h"

namespace folio::Common {

namespace {

bool IsInt32(const Json& value) {
    return value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
           value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
}

// A damaged file, or a member of the wrong type, reads as empty.
Analytics::AnalyticsInfo ReadInfo(const std::optional<Json>& json) {
    Analytics::AnalyticsInfo info;
    if (!json || !json->is_object()) {
        return info;
    }
    if (auto menu = json->find("menu"); menu != json->end() && menu->is_boolean()) {
        info.menu = menu->get<bool>();
    }
    if (auto sent = json->find("readedSended"); sent != json->end() && sent->is_array()) {
        for (const Json& value : *sent) {
            // Skips a single bad entry and keeps its neighbours; 3000000000, for example, would
            // not survive the conversion to 32 bits.
            if (IsInt32(value)) {
                info.readedSended.insert(value.get<int32_t>());
            }
        }
    }
    if (auto novels = json->find("readedNovels"); novels != json->end() && novels->is_object()) {
        for (const auto& [key, value] : novels->items()) {
            if (IsInt32(value)) {
                info.readedNovels[key] = value.get<int32_t>();
            }
        }
    }
    return info;
}

}  // namespace

Analytics::Analytics(std::filesystem::path dataFolder, Platform::IAnalyticsBackend& service,
                     Platform::IAttributionBackend& attribution, Platform::ITrackerBackend& tracker)
    : path_(std::move(dataFolder) / FILE_NAME), service_(service), attribution_(attribution), tracker_(tracker) {}

const Analytics::AnalyticsInfo& Analytics::info() {
    // The file is read once; afterwards the copy in memory is what counts.
    if (!info_) {
        info_ = ReadInfo(JSONUtils::TryLoadJSON(path_.string(), false));
    }
    return *info_;
}

void Analytics::Save() {
    Json json = Json::object();
    json["menu"] = info_->menu;
    json["readedSended"] = JSONUtils::ValueToNode(info_->readedSended);
    json["readedNovels"] = JSONUtils::ValueToNode(info_->readedNovels);
    try {
        JSONUtils::SaveJSON(path_.string(), json);
    } catch (const std::exception& e) {
        // A failed write is only logged. The record in memory still prevents repeats during this
        // run, but after a restart the same events can go out again.
        Log::Warning("Analytics record not saved: " + std::string(e.what()));
    }
}

void Analytics::Send(std::string_view eventName, const Platform::EventParameters& parameters) {
    service_.LogEvent(eventName, parameters);
    attribution_.TrackEvent(eventName, parameters);
    tracker_.TrackEvent(eventName, parameters);
}

void Analytics::LogSimpleEvent(std::string_view eventName) { Send(eventName, {}); }

void Analytics::LogSimpleEvent(std::string_view eventName, std::string_view paramName, std::string_view paramValue) {
    Send(eventName, {{std::string(paramName), std::string(paramValue)}});
}

void Analytics::MenuStarted() {
    // Called for its effect of loading the record.
    info();
    if (info_->menu) {
        return;
    }
    LogSimpleEvent("first_menu");
    info_->menu = true;
    Save();
}

void Analytics::DirectNovelStart(std::string_view novelKey) {
    LogSimpleEvent("first_open_directnovel", "novel_key", novelKey);
}

void Analytics::RateUsOpen() { LogSimpleEvent("rateus_open"); }

void Analytics::MarkMilestone(int32_t milestone, std::string_view eventName) {
    // insert reports false for a milestone already recorded, which makes the event go out once.
    // Writing the record is left to the caller.
    if (info_->readedSended.insert(milestone).second) {
        LogSimpleEvent(eventName);
    }
}

void Analytics::ChapterReaded(std::string_view novel, int32_t chapter) {
    info();
    // Indexing creates an entry of 0 for an unknown novel; the early return below removes it
    // again, so a chapter of 0 leaves no trace. With a highest of 4, chapter 4 changes nothing,
    // while chapter 6 adds 2 to the total.
    int32_t& highest = info_->readedNovels[std::string(novel)];
    if (highest >= chapter) {
        if (highest == 0) {
            info_->readedNovels.erase(std::string(novel));
        }
        return;
    }
    highest = chapter;
    const int32_t count = GetReadedChaptersCount();
    // Thresholds rather than exact matches, because one call can jump past a number: a total going
    // from 2 to 11 sends both "readed3" and "readed10".
    if (count > 2) {
        MarkMilestone(3, "readed3");
    }
    if (count > 9) {
        MarkMilestone(10, "readed10");
        if (count >= 50) {
            MarkMilestone(50, "readed50");
        }
    }
    Save();
}

// Adds up the highest chapter of each novel, so novels at 4 and 7 count as 11. The sum is 64-bit
// and capped at the int32 maximum instead of overflowing.
int32_t Analytics::GetReadedChaptersCount() {
    int64_t count = 0;
    for (const auto& [novel, chapter] : info().readedNovels) {
        count += chapter;
    }
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

void Analytics::UserRegistered(int32_t uid) {
    // A tracker that throws must not break the registration that reports to it.
    try {
        tracker_.TrackRegistration(std::to_string(uid));
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

void Analytics::UserAuthenticated(int32_t uid, std::string_view service) {
    try {
        tracker_.TrackLogin(std::to_string(uid), {{"service", std::string(service)}});
    } catch (const std::exception& e) {
        Log::Exception(e);
    }
}

std::optional<std::string> Analytics::TrackerInstanceId() { return tracker_.InstanceId(); }

}  // namespace folio::Common
