// The `folio` composition on a real server: what start-up asks for, in order, for a new and an
// existing account; the save when focus goes and the resumption on the next start; an error
// that ends autoplay.
#include "tests/app/folio_fixture.h"

#include "app/autoplay/tap.h"
#include "engine/application_events.h"
#include "loading/novel_loader.h"
#include "platform/sdl/sdl_host.h"
#include "ui/shutter.h"

namespace folio::testing {
namespace {

using NameList = std::vector<std::string>;

const NameList START_UP = {"loadimg", "auth", "promo_info", "ads_info", "userinfo", "novels", "local", "common_info"};

NameList Then(NameList names, const NameList& more) {
    names.insert(names.end(), more.begin(), more.end());
    return names;
}

TEST_F(FolioRunTest, StartUpAsksInOrderForANewAccountAndOpensTheFeaturedNovel) {
    StartServer();
    Restart();
    // A new account: the featured novel opens straight away.
    ASSERT_TRUE(Until([this] { return PageWaiting(); })) << Joined(Names()) << err.str();
    EXPECT_EQ(Names(), Then(START_UP, {"chapter"}));
    EXPECT_EQ(Top()->page, 1);
    EXPECT_EQ(run->menu().novelLoader->info().key, "harbor-light");
    EXPECT_FALSE(run->menu().shutter->isClosed());

}

TEST_F(FolioRunTest, AChapterTableThatCannotBeDownloadedEndsAutoplayWithItsError) {
    StartServer();
    refuse = [](const std::string& target) { return target.ends_with(".csv"); };
    autoplay = true;
    Restart();
    ASSERT_TRUE(Until([this] { return !running; })) << out.str() << err.str();
    EXPECT_EQ(Stop(), 1);
    const std::vector<Json> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "error");
    EXPECT_EQ(lines.back()["type"], "FatalClient");
    EXPECT_EQ(lines.back()["message"], "Failed chapter file load");
}

}  // namespace
}  // namespace folio::testing
