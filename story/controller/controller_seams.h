#pragma once
// What the chapter controller asks of the parts of the application around it. Each is a small
// interface so the controller can be built and tested before (and apart from) the error
// window, the scene loaders, the tester tools and the analytics store.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "server/error_type.h"
#include "server/novel_request.h"

namespace folio::Reader {

// The error reporter: context attached to every report, and the error window.
class IErrorReporter {
public:
    virtual ~IErrorReporter() = default;
    virtual void SetInfo(std::string_view key, const Json& info) = 0;
    virtual void RemoveInfo(std::string_view key) = 0;
    virtual void ShowErrorMessage(std::string_view message, Server::ErrorType type) = 0;
};

// The novel scene loader: back to the menu, or on to the next chapter.
class INovelLoader {
public:
    virtual ~INovelLoader() = default;
    virtual void LoadMenu(const std::optional<std::string>& novelKey) = 0;
    virtual void PrepareLoad(const Server::NovelInfo& novel) = 0;
};

// The tester tools shown in the reader for testers only.
class ITesterMenu {
public:
    virtual ~ITesterMenu() = default;
    virtual void Show(const std::optional<std::string>& novelKey, int32_t chapter) = 0;
    virtual void Disable() = 0;
};

// The analytics record of the chapters read.
class IReadChapterAnalytics {
public:
    virtual ~IReadChapterAnalytics() = default;
    virtual void ChapterRead(const std::optional<std::string>& novelKey, int32_t chapter) = 0;
};

// A message with one button (the out-of-date save); `onClosed` runs once, however it closes.
class IMessageDialog {
public:
    virtual ~IMessageDialog() = default;
    virtual void Show(std::string text, std::string buttonText, std::function<void()> onClosed) = 0;
};

}  // namespace folio::Reader
