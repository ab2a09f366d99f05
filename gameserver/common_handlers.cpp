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

// The texts of the user's language, or the default language's when the content has none for
// it. Never a mix: a text the user's table lacks stays the application's built-in one in that
// language rather than turning English.
void Local(RequestContext& context) {
    const auto& all = context.content().texts;
    auto table = all.find(context.User().lang);
    if (table == all.end()) {
        table = all.find(DEFAULT_LANGUAGE);
    }
    context.answer.Set(table != all.end() ? Json(table->second) : Json::object());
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
