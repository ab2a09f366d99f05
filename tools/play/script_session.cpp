/*
 * Drives a reader from text commands and answers in JSON, one object per line. RunScriptSession
 * opens the chapter, then feeds each input line to Execute, which calls the reader; pages,
 * parameter changes and the end come back through the callbacks set in the constructor and leave
 * through Emit. Exceptions become "error" events and logged errors become "log" events, so a
 * failed command does not end the session.
 */
#include <istream>
#include <ostream>

#include "core/json_utils.h"
#include "core/log.h"
#include "core/text.h"
#include "tools/play/play_session.h"

namespace folio::tools {
namespace {

using Reader::Page;

// Missing text becomes null, which a script can tell apart from an empty string.
Json Text(const Reader::OptionalText& text) {
    return text ? Json(std::string(*text)) : Json(nullptr);
}

class ScriptSession {
public:
    // The callbacks capture this, so the session has to stay where it was built. They are in place
    // before Open, so events raised during Init are sent too.
    ScriptSession(std::ostream& out) : out_(out) {
        reader_.onParamChange.Add([this](std::string_view key, const Reader::Value& value) {
            Emit({{"event", "param"},
                  {"key", std::string(key)},
                  {"value", JSONUtils::ValueToNode(value)}});
        });
        reader_.onParamRemoved.Add([this](std::string_view key) {
            Emit({{"event", "removed"}, {"key", std::string(key)}});
        });
        reader_.onPageChange.Add([this](const Page& page) { Emit(PageEvent(reader_, page)); });
        reader_.onPagesEnd.Add([this](bool noError) {
            Emit({{"event", "end"}, {"noError", noError}});
        });
    }

    void Open(const PlayOptions& options) {
        Guard([&] { reader_.Init(options.table, options.vars, options.prices, options.page); });
    }

    // False when the session is over.
    bool Execute(std::string_view line) {
        // Input with CRLF line ends leaves a carriage return behind, which would otherwise become
        // part of the command or its value.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A blank line gets no answer at all, not even an error.
        if (text::IsBlank(line)) {
            return true;
        }
        // Only the first space splits, and leading spaces are not trimmed: ` next` gives an empty
        // command and is answered as unknown.
        size_t space = line.find(' ');
        std::string_view command = line.substr(0, space);
        std::string_view rest =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        // Tells `type` from `type ` with a trailing space: the first is an error, the second
        // passes an empty answer.
        const bool hasArgument = space != std::string_view::npos;
        if (command == "quit") {
            return false;
        }
        if (command == "next") {
            Guard([&] { reader_.Next(); });
        } else if (command == "choose") {
            std::optional<int32_t> index = text::ParseInt32(rest);
            if (!hasArgument || !index) {
                Error("choose needs a variant index, as in: choose 0");
            } else {
                // The index is the one sent in the page event. No Next follows here, unlike in the
                // terminal session; the script sends it as its own command.
                Guard([&] { reader_.AcceptVariant(*index); });
            }
        } else if (command == "type") {
            if (!hasArgument) {
                Error("type needs a text, as in: type Ann");
            } else {
                Guard([&] { reader_.AcceptValue(rest); });
            }
        } else if (command == "set") {
            // The key ends at the first space and the rest is the value: `set name Ann Lee` stores
            // `Ann Lee` under `name`. A second space right after `set` would make the key empty,
            // which is refused.
            size_t split = rest.find(' ');
            if (!hasArgument || split == std::string_view::npos || split == 0) {
                Error("set needs a key and a value, as in: set gold 10");
            } else {
                Guard([&] { reader_.SetParam(rest.substr(0, split), rest.substr(split + 1)); });
            }
        } else if (command == "vars") {
            Emit({{"event", "vars"}, {"vars", VariablesNode(reader_.GetParameters())}});
        } else {
            Error("unknown command '" + std::string(command) + "'");
        }
        return true;
    }

    // The indent of -1 keeps the object on one line, and line breaks inside strings are escaped,
    // so one line is one event. The flush lets a program waiting on a pipe see the answer at once.
    void Emit(const Json& line) {
        // Chapter texts are not checked for valid UTF-8: replace bad bytes rather than fail.
        out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
    }

private:
    template <class Step>
    void Guard(Step&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            Error(e.what());
        }
    }

    void Error(const std::string& message) { Emit({{"event", "error"}, {"message", message}}); }

    std::ostream& out_;
    Reader::Reader reader_;
};

}  // namespace

Json PageEvent(Reader::Reader& reader, const Reader::Page& page) {
    std::vector<Reader::VariantChoice> offered;
    // Only the variants the filter offers are sent, each with the index that `choose` expects,
    // which need not be its position in the array.
    reader.FilterVariants(page, offered);
    Json variants = Json::array();
    for (const auto& [index, variant] : offered) {
        variants.push_back({{"index", index},
                            {"type", std::string(variant->type)},
                            {"text", Text(variant->text)},
                            {"price", variant->price},
                            {"priceKey", Text(variant->priceKey)}});
    }
    return {
        {"event", "page"},           {"id", page.id},           {"type", std::string(page.type)},
        {"title", Text(page.title)}, {"text", Text(page.text)}, {"prompt", Text(page.prompt)},
        {"variants", variants}};
}

Json VariablesNode(const Reader::ParameterMap& parameters) {
    return JSONUtils::ValueToNode(parameters);
}

void RunScriptSession(const PlayOptions& options, std::istream& in, std::ostream& out) {
    ScriptSession session(out);
    // Declared after the session it refers to, so it is destroyed first, and before Open, so
    // errors logged while loading are sent as well.
    ScopedLogListener errors([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error || level == LogLevel::Exception) {
            session.Emit({{"event", "log"}, {"message", std::string(message)}});
        }
    });
    session.Open(options);
    std::string line;
    // The end of the input closes the session just as `quit` does.
    while (std::getline(in, line)) {
        if (!session.Execute(line)) {
            break;
        }
    }
}

}  // namespace folio::tools
