/*
 * Checks that the share sheet puts the text on the clipboard and reports the outcome, and that the
 * review service answers with errors through the poster it is given. Both get their collaborators
 * in the constructor, so the tests pass in a clipboard, a notice collector and a queue they run by
 * hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/services/sharing/clipboard_share_sheet.h"
#include "platform/services/sharing/desktop_review_service.h"
#include "tests/support/fake_device_services.h"

namespace folio::Platform {
namespace {

TEST(ClipboardShareSheet, PutsTheTextOnTheClipboardAndSaysSo) {
    testing::FakeClipboard clipboard;
    std::vector<std::string> notices;
    ClipboardShareSheet sheet(clipboard, [&](std::string_view notice) { notices.emplace_back(notice); });
    sheet.Share("Folio", "Read with me: https://folio.example/app");
    // Only the second argument is expected here; the title "Folio" must not end up in the copied
    // text.
    EXPECT_EQ(clipboard.text, "Read with me: https://folio.example/app");
    EXPECT_EQ(notices, std::vector<std::string>{"Link copied"});
}

TEST(ClipboardShareSheet, AClipboardThatRefusesIsNotReportedAsCopied) {
    class Refusing final : public IClipboard {
    public:
        std::string GetText() const override { return {}; }
        bool SetText(std::string_view) override { return false; }
    } clipboard;
    std::vector<std::string> notices;
    ClipboardShareSheet sheet(clipboard, [&](std::string_view notice) { notices.emplace_back(notice); });
    sheet.Share("Folio", "text");
    EXPECT_EQ(notices, std::vector<std::string>{"Link not copied"});
}

TEST(DesktopReviewService, AnswersEveryStepWithAnErrorLaterNeverInsideTheCall) {
    std::vector<std::function<void()>> posted;
    // Tasks are stored rather than run, so the test decides when the answers arrive.
    DesktopReviewService review([&](std::function<void()> f) { posted.push_back(std::move(f)); });
    std::optional<std::string> requestError;
    bool requested = false;
    review.RequestReviewFlow([&](std::optional<ReviewInfo> info, std::optional<std::string> error) {
        requested = true;
        EXPECT_FALSE(info);
        requestError = error;
    });
    // An answer given inside the call would already have set this flag.
    EXPECT_FALSE(requested);
    std::optional<std::string> launchError;
    review.LaunchReviewFlow({"ticket"}, [&](std::optional<std::string> error) { launchError = error; });
    // One task per request; the callbacks run only in the loop below.
    ASSERT_EQ(posted.size(), 2u);
    for (auto& f : posted) {
        f();
    }
    EXPECT_TRUE(requested);
    EXPECT_TRUE(requestError.has_value());
    EXPECT_TRUE(launchError.has_value());
}

}  // namespace
}  // namespace folio::Platform
