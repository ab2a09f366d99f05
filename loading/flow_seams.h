#pragma once
// What the start-up and scene-flow loaders ask of the screens and controllers above them. The
// novels menu, the catalog and the chapter controller live in folders that depend on this one,
// so the loaders see them through these small interfaces; the application wires the real ones.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "server/common_request.h"
#include "server/novel_request.h"
#include "server/progress_handle.h"

namespace folio::Loading {

class NovelLoader;

// The novels menu: shown at the end of every menu load with the start actions gathered while it
// was away. `NovelsMenu` implements it, so its `StartAction` and `ActionType` are these.
class INovelsMenu {
public:
    enum class ActionType : int32_t { Novel = 0, Settings = 1, DailyReward = 2, Promotion = 3 };
    struct StartAction {
        ActionType type = ActionType::Novel;
        // The novel key for `Novel`; none for the others.
        std::optional<std::string> value;
    };
    // Run by the menu in the order of the types.
    using StartActions = std::map<ActionType, StartAction>;

    virtual ~INovelsMenu() = default;
    virtual void Show(const StartActions& actions, const Server::FooterList& infoList) = 0;
};

// The novel catalog.
class INovelList {
public:
    virtual ~INovelList() = default;
    // Fetches the catalog; `callback(success)` once it is in `FindNovel`.
    virtual std::shared_ptr<Server::IProgressHandle> LoadNovels(std::function<void(bool)> callback) = 0;
    // The catalog's record for `key`, or none.
    virtual const Server::NovelInfo* FindNovel(std::string_view key) const = 0;
};

// The chapter controller of a loaded reader scene.
class IChapterController {
public:
    virtual ~IChapterController() = default;
    // Hands it the loader to go on to the next chapter or back to the menu with.
    virtual void Init(NovelLoader& loader) = 0;
    virtual void SetNovel(std::string_view csv, const Server::NovelInfo& novel,
                          const Server::ChapterInfo& chapter) = 0;
    // `onLoaded` runs once, when the chapter is ready to be seen.
    virtual void ShowNovel(std::function<void()> onLoaded, Clock::TimePoint loadStartTime) = 0;
};

}  // namespace folio::Loading
