// Common requests: interface texts ("local"), the loading picture ("loadimg"), the common
// settings ("common_info") and the footer list ("footer_list").

#include "gameserver/request_context.h"

namespace folio::GameServer {

namespace {

constexpr const char* DEFAULT_LANGUAGE = "en";

bool IsUrl(std::string_view text) { return text.find("://") != std::string_view::npos; }

// Pictures and sounds named by their place in the content folder become URLs of this server;
// links to elsewhere stay as they are.
std::string ContentUrl(const RequestContext& context, const std::string& value) {
    return IsUrl(value) ? value : context.Url(value);
}

void Local(RequestContext& context) {
    Json texts = Json::object();
    const auto& all = context.content().texts;
    for (const std::string& lang : {std::string(DEFAULT_LANGUAGE), context.User().lang}) {
        if (const auto it = all.find(lang); it != all.end()) {
            for (const auto& [key, text] : it->second.items()) {
                texts[key] = text;
            }
        }
    }
    context.answer.Set(std::move(texts));
}

void LoadingImage(RequestContext& context) {
    context.answer.Set(context.Url(context.content().loadingImage));
}

void CommonInfo(RequestContext& context) {
    Json info = context.content().commonInfo;
    if (Json* audio = info.contains("menu_audio") ? &info["menu_audio"] : nullptr;
        audio && audio->is_string() && !audio->get_ref<const std::string&>().empty()) {
        *audio = ContentUrl(context, audio->get<std::string>());
    }
    context.answer.Set(std::move(info));
}

void FooterList(RequestContext& context) {
    Json footer = context.content().footer;
    for (Json& element : footer) {
        if (element.contains("image") && element["image"].is_string()) {
            element["image"] = ContentUrl(context, element["image"].get<std::string>());
        }
    }
    context.answer.Set(std::move(footer));
}

}  // namespace

void AddCommonHandlers(Router& router) {
    router.Add("local", true, Local);
    router.Add("loadimg", false, LoadingImage);
    router.Add("common_info", true, CommonInfo);
    router.Add("footer_list", true, FooterList);
}

}  // namespace folio::GameServer
