/*
 * Sends the requests for texts, loading picture, common data and footer, and converts each answer
 * for the callback. The converters differ in strictness: the texts and the common data throw
 * RecordError on a wrong shape, while the footer falls back to an empty list and the loading
 * picture to no value. Except for the loading picture, each request names the user.
 */
#include "server/common_request.h"

namespace folio::Server {

TextTable CommonRequest::ConvertLocaleNode(const Json& node) {
    RequireRecord(node, "local");
    TextTable texts;
    if (!node.is_object()) {
        throw RecordError("The 'local' record is not an object of texts");
    }
    for (const auto& [key, value] : node.items()) {
        // One null, object or array among the values fails the whole table; other values, such as
        // a number, go through NodeText.
        if (value.is_structured() || value.is_null()) {
            throw RecordError("The text of '" + key + "' is not a text");
        }
        texts[key] = NodeText(value);
    }
    return texts;
}

FooterList CommonRequest::ConvertFooterNode(const Json& node) {
    RequireRecord(node, "footer_list");
    FooterList elements;
    if (!node.is_array()) {
        return elements;
    }
    for (const Json& element : node) {
        // An element without a type, or with one not matched below, is skipped, and the rest of
        // the footer is still read.
        std::optional<std::string> type = ReadString(element, "type");
        if (type == "group-title") {
            auto title = std::make_shared<GroupTitleElement>();
            title->text = ReadString(element, "text");
            elements.push_back(title);
        } else if (type == "img-text") {
            auto item = std::make_shared<ImgTextElement>();
            item->image = ReadString(element, "image");
            item->text = ReadString(element, "text");
            elements.push_back(item);
        } else if (type == "socials") {
            auto socials = std::make_shared<SocialsElement>();
            // Without an object of links the element is still added, with an empty list.
            if (const Json* links = FindMember(element, "links");
                links != nullptr && links->is_object()) {
                for (const auto& [network, url] : links->items()) {
                    socials->links.emplace_back(network, NodeText(url));
                }
            }
            elements.push_back(socials);
        } else if (type == "img-link") {
            auto item = std::make_shared<ImgLinkElement>();
            item->image = ReadString(element, "image");
            item->link = ReadString(element, "link");
            elements.push_back(item);
        }
    }
    return elements;
}

std::shared_ptr<IProgressHandle> CommonRequest::RequestLocale(
    IRequestSender& sender, RequestBase<TextTable>::OnResponseCallback callback) {
    return SendConverting<TextTable>(sender, "local", Json{{"user", RequireUser(sender)}},
                                     &ConvertLocaleNode, std::move(callback));
}

// Sends a null body and so, unlike the other requests here, does not call RequireUser.
std::shared_ptr<IProgressHandle> CommonRequest::RequestLoadingImage(
    IRequestSender& sender, RequestBase<std::optional<std::string>>::OnResponseCallback callback) {
    // The one record allowed to be missing: no loading picture.
    return SendConverting<std::optional<std::string>>(
        sender, "loadimg", nullptr,
        [](const Json& node) -> std::optional<std::string> {
            // Null, an object or an array means no picture; other values go through NodeText.
            if (node.is_null() || node.is_structured()) {
                return std::nullopt;
            }
            return NodeText(node);
        },
        std::move(callback));
}

std::shared_ptr<IProgressHandle> CommonRequest::RequestCommonInfo(
    IRequestSender& sender, RequestBase<Json>::OnResponseCallback callback) {
    return SendConverting<Json>(
        sender, "common_info", Json{{"user", RequireUser(sender)}},
        [](const Json& node) {
            // Checks the shape only; the whole record is passed on, and its fields are left for
            // the callback to read.
            if (!RequireRecord(node, "common_info").is_object()) {
                throw RecordError("The 'common_info' record is not an object");
            }
            return node;
        },
        std::move(callback));
}

std::shared_ptr<IProgressHandle> CommonRequest::RequestFooterList(
    IRequestSender& sender, RequestBase<FooterList>::OnResponseCallback callback) {
    return SendConverting<FooterList>(sender, "footer_list", Json{{"user", RequireUser(sender)}},
                                      &ConvertFooterNode, std::move(callback));
}

}  // namespace folio::Server
