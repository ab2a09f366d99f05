#pragma once
// The tester tools on the real game server, with the tester's page records in a temporary
// folder.

#include "tester/tester_storage.h"
#include "tests/support/sample_content_copy.h"
#include "tests/user/user_ui_fixture.h"

namespace folio::testing {

// The sample names no testers: here every account is one.
struct TesterContent {
    SampleContentCopy content{[](const std::filesystem::path& folder) {
        SampleContentCopy::EditJson(folder, "settings.json", [](Json& settings) { settings["testers"] = "everyone"; });
    }};
};

class TesterUiTest : public TesterContent, public UserUiTest {
protected:
    TesterUiTest() : UserUiTest(ServerSetup{nullptr, content.path(), std::nullopt}) {}

    TempDir data{"folio-tester-ui-"};
    Tests::TesterStorage storage{data.path()};
};

}  // namespace folio::testing
