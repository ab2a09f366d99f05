#pragma once
// The tester tools on the real game server, with the tester's page records in a temporary
// folder.

#include "tester/tester_storage.h"
#include "tests/user/user_ui_fixture.h"

namespace folio::testing {

class TesterUiTest : public UserUiTest {
protected:
    TempDir data{"folio-tester-ui-"};
    Tests::TesterStorage storage{data.path()};
};

}  // namespace folio::testing
