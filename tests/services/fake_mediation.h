/*
 * Turns each command into one line of text, the action first and its arguments after it, and keeps
 * the lines in call order. No state is checked, so a show without a load is recorded like any
 * other call.
 */
#pragma once
// A mediation service the test drives: it records every call, and its events fire only when
// the test raises them, as a real network's arrive later on the main thread.

#include <string>
#include <vector>

#include "platform/device/ad_service.h"

namespace folio::testing {

class FakeMediation final : public Platform::IAdService {
public:
    void ValidateIntegration() override { calls.push_back("validate"); }
    void Init(std::string_view appKey) override { calls.push_back("init " + std::string(appKey)); }
    void CreateRewarded(std::string_view unitId) override { calls.push_back("rewarded " + std::string(unitId)); }
    void LoadRewarded() override { calls.push_back("load rewarded"); }
    void ShowRewarded(std::string_view placement) override { calls.push_back("show rewarded " + std::string(placement)); }
    void CreateInterstitial(std::string_view unitId) override {
        calls.push_back("interstitial " + std::string(unitId));
    }
    void LoadInterstitial() override { calls.push_back("load interstitial"); }
    void ShowInterstitial(std::string_view placement) override {
        calls.push_back("show interstitial " + std::string(placement));
    }
    // Leaves no line in calls, being a question and not a command. One placement at a time can be
    // capped, by exact name.
    bool IsPlacementCapped(std::string_view placement) override { return placement == capped; }
    void SetDynamicUserId(std::string_view id) override { calls.push_back("user " + std::string(id)); }
    void SetMetaData(std::string_view key, std::string_view value) override {
        calls.push_back("meta " + std::string(key) + "=" + std::string(value));
    }

    // The whole line must match, arguments included: "show rewarded" does not find "show rewarded
    // Rewarded_Gems". Order and repeats need a look at calls itself.
    bool Called(const std::string& call) const {
        for (const auto& made : calls) {
            if (made == call) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> calls;
    std::string capped;
};

}  // namespace folio::testing
