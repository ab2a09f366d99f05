#pragma once
// Common settings and texts: "local" (interface texts), "loadimg" (the loading picture),
// "common_info" (server settings) and "footer_list" (the menu's information list).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/message_support.h"

namespace folio::Server {

// An element of the footer list; the concrete kinds follow.
class IFooterElement {
public:
    virtual ~IFooterElement() = default;
};

struct GroupTitleElement final : IFooterElement {
    std::optional<std::string> text;
};
struct ImgTextElement final : IFooterElement {
    std::optional<std::string> image;
    std::optional<std::string> text;
};
struct SocialsElement final : IFooterElement {
    // Network name -> URL, in the order the server listed them.
    std::vector<std::pair<std::string, std::string>> links;
};
struct ImgLinkElement final : IFooterElement {
    std::optional<std::string> image;
    std::optional<std::string> link;
};

using FooterList = std::vector<std::shared_ptr<IFooterElement>>;
using TextTable = std::map<std::string, std::string, std::less<>>;

class CommonRequest {
public:
    static std::shared_ptr<IProgressHandle> RequestLocale(
        IRequestSender& sender, RequestBase<TextTable>::OnResponseCallback callback);
    // The value is none when the answer has no picture.
    static std::shared_ptr<IProgressHandle> RequestLoadingImage(
        IRequestSender& sender,
        RequestBase<std::optional<std::string>>::OnResponseCallback callback);
    static std::shared_ptr<IProgressHandle> RequestCommonInfo(
        IRequestSender& sender, RequestBase<Json>::OnResponseCallback callback);
    static std::shared_ptr<IProgressHandle> RequestFooterList(
        IRequestSender& sender, RequestBase<FooterList>::OnResponseCallback callback);

    // Raises RecordError for a member that is not a text (an object or an array).
    static TextTable ConvertLocaleNode(const Json& node);
    // Elements of unknown kinds are skipped.
    static FooterList ConvertFooterNode(const Json& node);
};

}  // namespace folio::Server
