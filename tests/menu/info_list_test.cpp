/*
 * Drives an info list with footer records and checks its entries, pictures and links. Footer makes
 * the records, Show turns them into entries, and the scripted factory logs each requested address
 * while the picture's callback waits in PictureLog. A test then calls a waiting callback by its
 * index to deliver a picture, or taps a control and reads what the fake opener opened or refused.
 * After Hide the tests step one frame before they count children or show a new list.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/scene_object.h"
#include "menu/info_list.h"
#include "tests/support/fake_device_services.h"
#include "tests/ui/ui_fixture.h"

namespace folio::Menu::UI {
namespace {

// Pictures that arrive when the test says, and know whether they were let go. What they record
// is shared with the pictures, which the scene may destroy after the test's own members.
struct PictureLog {
    std::vector<std::string> requested;
    std::vector<std::string> unloaded;
    // In order of the Load calls. Entries are not removed by delivery or by Unload, so indexes
    // stay fixed and a test can deliver to an entry that is gone.
    std::vector<std::function<void(std::shared_ptr<const Engine::Sprite>)>> pending;
};

class ScriptedPicture final : public folio::UI::IUrlPicture {
public:
    ScriptedPicture(std::shared_ptr<PictureLog> log, std::string url) : log_(std::move(log)), url_(std::move(url)) {}
    void Load(std::function<void(std::shared_ptr<const Engine::Sprite>)> onLoad) override {
        log_->pending.push_back(std::move(onLoad));
    }
    // Records the address but leaves the callback in pending, so a late delivery stays possible.
    void Unload() override { log_->unloaded.push_back(url_); }

private:
    std::shared_ptr<PictureLog> log_;
    std::string url_;
};

folio::UI::UrlPictureFactory ScriptedPictures(std::shared_ptr<PictureLog> log) {
    // The lambda holds its own shared pointer, so the log lives as long as the factory or a
    // picture made by it.
    return [log](const std::string& url) {
        log->requested.push_back(url);
        return std::make_unique<ScriptedPicture>(log, url);
    };
}

class InfoListTest : public testing::UiFixture {
protected:
    std::shared_ptr<PictureLog> pictureLog = std::make_shared<PictureLog>();
    PictureLog& pictures = *pictureLog;
    testing::FakeUrlOpener urls;
    // Must stay below pictureLog: members are initialised in declaration order, and this line
    // copies that pointer into the factory.
    InfoList& list = BuildInfoList(canvasObject, skin, ScriptedPictures(pictureLog), &urls);

    // The socials record stands third of four, before the image link, so the order test can tell
    // that the icon row is placed last and not just left where its record was.
    static Server::FooterList Footer(std::vector<std::pair<std::string, std::string>> socials, std::string link) {
        auto title = std::make_shared<Server::GroupTitleElement>();
        title->text = "About Folio";
        auto imgText = std::make_shared<Server::ImgTextElement>();
        imgText->image = "https://folio.example/author.png";
        imgText->text = "Stories written for the sample.";
        auto social = std::make_shared<Server::SocialsElement>();
        social->links = std::move(socials);
        auto imgLink = std::make_shared<Server::ImgLinkElement>();
        imgLink->image = "https://folio.example/news.png";
        imgLink->link = std::move(link);
        return {title, imgText, social, imgLink};
    }
    // Reads the icon's own active flag, not its parents'. A key without an icon also gives false.
    bool IconShown(const std::string& key) const {
        for (const auto& icon : list.socials->icons) {
            if (icon.key == key) {
                return icon.button->sceneObject().activeSelf();
            }
        }
        return false;
    }
};

TEST_F(InfoListTest, EntriesInOrderWithTheSocialIconsLast) {
    list.Show(Footer({{"site", "https://example.org/folio"}, {"forum", "https://example.org/forum"}},
                     "https://example.org/news"));
    Frames(1, DT);
    // Four records give three entries, as the socials record fills the list's own icon row
    // instead.
    ASSERT_EQ(list.showedElements.size(), 3u);
    EXPECT_EQ(list.showedElements[0]->name(), "GroupTitle");
    EXPECT_EQ(list.showedElements[1]->name(), "ImgText");
    EXPECT_EQ(list.showedElements[2]->name(), "ImgLink");
    EXPECT_EQ(list.showedElements[0]->GetComponent<GroupTitleElementView>()->text->text(), "About Folio");
    const Engine::SceneObject& root = list.sceneObject();
    EXPECT_EQ(&root.GetChild(root.childCount() - 1), &list.socials->sceneObject()) << "below every entry";
    EXPECT_TRUE(list.socials->sceneObject().activeSelf());
    EXPECT_EQ(pictures.requested,
              (std::vector<std::string>{"https://folio.example/author.png", "https://folio.example/news.png"}));

    Tap(list.showedElements[2]->GetComponent<ImgLinkElementView>()->btn->sceneObject());
    Tap(list.socials->icons[1].button->sceneObject());
    EXPECT_EQ(urls.opened, (std::vector<std::string>{"https://example.org/news", "https://example.org/forum"}));
}

TEST_F(InfoListTest, ASocialsRecordWithoutAKeyHidesThatIcon) {
    list.Show(Footer({{"forum", "https://example.org/forum"}}, "https://example.org/news"));
    EXPECT_FALSE(IconShown("site"));
    EXPECT_TRUE(IconShown("forum"));
    EXPECT_FALSE(IconShown("video"));
}

TEST_F(InfoListTest, HideDestroysTheEntriesAndLetsThePicturesGo) {
    list.Show(Footer({{"site", "https://example.org/folio"}}, "https://example.org/news"));
    const auto picture = std::make_shared<Engine::Sprite>();
    // Request 0 is the author picture, which belongs to entry 1: the title at entry 0 asks for
    // none.
    pictures.pending[0](picture);
    EXPECT_EQ(list.showedElements[1]->GetComponent<ImgTextElementView>()->image->sprite, picture);
    list.Hide();
    Frames(1, DT);
    EXPECT_TRUE(list.showedElements.empty());
    EXPECT_EQ(list.sceneObject().childCount(), 1u) << "only the social row stays";
    EXPECT_FALSE(list.socials->sceneObject().activeSelf());
    // Counts both pictures: the one delivered above and the one still waiting.
    EXPECT_EQ(pictures.unloaded.size(), 2u);
    pictures.pending[1](picture);  // arrives after its entry went: nothing to touch
}

TEST_F(InfoListTest, LinksOtherThanWebPagesAreRefused) {
    // Each pass shows a fresh list and hides it again, so index 2 is the image link every time and
    // three links end as three refusals.
    for (const char* link : {"javascript:alert(1)", "file:///etc/passwd", "folio://open"}) {
        list.Show(Footer({}, link));
        Tap(list.showedElements[2]->GetComponent<ImgLinkElementView>()->btn->sceneObject());
        list.Hide();
        Frames(1, DT);
    }
    EXPECT_TRUE(urls.opened.empty());
    EXPECT_EQ(urls.refused.size(), 3u);
}

}  // namespace
}  // namespace folio::Menu::UI
