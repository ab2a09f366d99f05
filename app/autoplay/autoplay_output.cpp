/*
 * Turns each autoplay event into a JSON object and passes it to Write, the one place that touches
 * the stream and counts lines. An absent screenshot or tab is written as null, while a screen's
 * absent novel or chapter is left out altogether.
 */
#include "app/autoplay/autoplay_output.h"

namespace folio::App {
namespace {

// An absent text becomes JSON null, which keeps it distinct from an empty string.
Json OrNull(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

// An indent of -1 keeps the object on one line, and line breaks inside texts are escaped, so a
// newline always ends a record. Invalid UTF-8 is replaced instead of making dump throw, so a
// damaged page text cannot stop the run.
void AutoplayOutput::Write(const Json& line) {
    *out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    ++lines_;
}

void AutoplayOutput::Page(const std::string& novel, int32_t chapter, int32_t id,
                          const std::string& type, const std::string& view,
                          const std::string& text, const std::optional<std::string>& screenshot) {
    Json line = Json::object();
    line["event"] = "page";
    line["novel"] = novel;
    line["chapter"] = chapter;
    line["id"] = id;
    line["type"] = type;
    line["view"] = view;
    line["text"] = text;
    line["screenshot"] = OrNull(screenshot);
    Write(line);
    // A page counts twice, here and in Write: one page and one choice give lineCount 2 and
    // pageCount 1.
    ++pages_;
}

void AutoplayOutput::Screen(const std::string& name, const std::optional<std::string>& novel,
                            std::optional<int32_t> chapter, const std::optional<std::string>& screenshot) {
    Json line = Json::object();
    line["event"] = "screen";
    line["name"] = name;
    if (novel) {
        line["novel"] = *novel;
    }
    if (chapter) {
        line["chapter"] = *chapter;
    }
    line["screenshot"] = OrNull(screenshot);
    Write(line);
}

void AutoplayOutput::Choose(int32_t page, const std::optional<std::string>& tab, int32_t index, int32_t price,
                            bool paid) {
    Json line = Json::object();
    line["event"] = "choose";
    line["page"] = page;
    line["tab"] = OrNull(tab);
    line["index"] = index;
    line["price"] = price;
    line["paid"] = paid;
    Write(line);
}

void AutoplayOutput::Type(int32_t page, const std::string& value) {
    Json line = Json::object();
    line["event"] = "type";
    line["page"] = page;
    line["value"] = value;
    Write(line);
}

// Only writes the line: the stream stays open and later events would still be written.
void AutoplayOutput::End(int32_t chapters, const std::string& reason) {
    Json line = Json::object();
    line["event"] = "end";
    line["chapters"] = chapters;
    line["reason"] = reason;
    Write(line);
}

// The result comes as a ready name, so this class does not depend on the advertising types.
void AutoplayOutput::AdResult(const std::string& placement, const std::string& result) {
    Json line = Json::object();
    line["event"] = "ad_result";
    line["placement"] = placement;
    line["result"] = result;
    Write(line);
}

void AutoplayOutput::Error(const std::string& type, const std::string& message,
                           const std::optional<std::string>& screenshot) {
    Json line = Json::object();
    line["event"] = "error";
    line["type"] = type;
    line["message"] = message;
    line["screenshot"] = OrNull(screenshot);
    Write(line);
}

}  // namespace folio::App
