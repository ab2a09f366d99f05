/*
 * Each double keeps its calls in public members that a test reads directly. The clipboard, browser
 * and share sheet finish within the call. The review service splits each step in two: the request
 * parks its callback, and the matching Answer method runs it later with the outcome the test
 * picks.
 */
#pragma once
// Doubles of the small device services the screens use: clipboard, browser, review prompt and
// share sheet. They record what they were asked; the browser refuses what the real one refuses.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device/review_service.h"
#include "platform/device/share_sheet.h"
#include "platform/sdl/services.h"

namespace folio::testing {

class FakeClipboard final : public Platform::IClipboard {
public:
    std::string GetText() const override { return text; }
    bool SetText(std::string_view value) override {
        text = std::string(value);
        // Counts a write even when the text stays the same, which comparing the text would not
        // show.
        ++writes;
        return true;
    }
    std::string text;
    int writes = 0;
};

class FakeUrlOpener final : public Platform::IUrlOpener {
public:
    bool OpenUrl(std::string_view url) override {
        // A refused link goes to its own list, so a test can tell a refusal from a call that was
        // not made.
        if (!Platform::IsOpenableUrl(url)) {
            refused.emplace_back(url);
            return false;
        }
        opened.emplace_back(url);
        return true;
    }
    std::vector<std::string> opened;
    std::vector<std::string> refused;
};

// Keeps the callbacks until the test answers them.
class FakeReviewService final : public Platform::IReviewService {
public:
    void RequestReviewFlow(OnRequested onRequested) override {
        ++requests;
        // There is one slot: a second request before the answer replaces the first callback, which
        // is dropped unrun.
        pendingRequest = std::move(onRequested);
    }
    void LaunchReviewFlow(const Platform::ReviewInfo& info, OnLaunched onLaunched) override {
        launchedWith.push_back(info.ticket);
        pendingLaunch = std::move(onLaunched);
    }
    void AnswerRequest(std::optional<Platform::ReviewInfo> info, std::optional<std::string> error) {
        // The slot is emptied before the call, because the callback may start another request and
        // that one's callback must stay pending. A request has to be waiting, since the callback
        // is called without a check.
        OnRequested answer = std::move(pendingRequest);
        pendingRequest = nullptr;
        answer(std::move(info), std::move(error));
    }
    void AnswerLaunch(std::optional<std::string> error) {
        OnLaunched answer = std::move(pendingLaunch);
        pendingLaunch = nullptr;
        answer(std::move(error));
    }
    int requests = 0;
    std::vector<std::string> launchedWith;
    OnRequested pendingRequest;
    OnLaunched pendingLaunch;
};

class FakeShareSheet final : public Platform::IShareSheet {
public:
    void Share(std::string_view title, std::string_view text) override { shared.push_back({std::string(title), std::string(text)}); }
    struct Shared {
        std::string title;
        std::string text;
    };
    std::vector<Shared> shared;
};

}  // namespace folio::testing
