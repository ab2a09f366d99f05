/*
 * Lets a person read a chapter at a prompt. Run opens the chapter and hands each typed line to
 * Handle, which sends commands to Command and treats other input according to the current page.
 * The reader answers through callbacks: Show prints a new page and refills offered_, the choices
 * that the next line is matched against. Errors, thrown or logged, are printed and the prompt
 * returns.
 */
#include <algorithm>
#include <istream>
#include <ostream>

#include "core/log.h"
#include "core/text.h"
#include "story/narrative.h"
#include "tools/play/play_session.h"

namespace folio::tools {
namespace {

using Reader::Narrative;
using Reader::Page;

// Reads a chapter page by page: Enter turns the page, a number picks a choice, a field page
// takes the typed answer, and lines starting with ':' are commands.
class TerminalSession {
public:
    // The callbacks hold this, so the session must not move once built. They are set before Run
    // calls Init, so the first page is shown as well.
    TerminalSession(std::istream& in, std::ostream& out, bool color)
        : in_(in), out_(out), color_(color) {
        reader_.onPageChange.Add([this](const Page& page) { Show(page); });
        reader_.onPagesEnd.Add([this](bool noError) {
            ended_ = true;
            out_ << '\n'
                 << Paint(noError ? "1" : "31",
                          noError ? "The end of the chapter." : "Reading stopped on an error.")
                 << '\n';
        });
    }

    void Run(const PlayOptions& options) {
        out_ << Paint("2",
                      "Enter: next page · number: choose · :vars :params :set KEY VALUE :restart "
                      ":help :quit")
             << '\n';
        // A failed start only prints its error; the loop below still runs, and commands such as
        // :set and :quit keep working.
        Guard([&] { reader_.Init(options.table, options.vars, options.prices, options.page); });
        std::string line;
        // Prompt returns true every time, just so that it can stand before the read in this
        // condition.
        while (Prompt() && std::getline(in_, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!Handle(line)) {
                break;
            }
        }
        // Ends the prompt's line when the input closes, so that whatever is printed next starts on
        // a fresh one.
        out_ << '\n';
    }

    void ShowError(std::string_view message) {
        out_ << Paint("31", "! " + std::string(message)) << '\n';
    }

private:
    // Wraps the text in an ANSI code and a reset, or returns it unchanged without colour: code
    // "31" gives red.
    std::string Paint(const char* code, const std::string& s) const {
        return color_ ? "\x1b[" + std::string(code) + "m" + s + "\x1b[0m" : s;
    }

    template <class Step>
    void Guard(Step&& step) {
        try {
            step();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }

    bool Prompt() {
        out_ << Paint("36", ended_ ? "(end) > " : "> ") << std::flush;
        return true;
    }

    bool IsField() const {
        const Page* page = reader_.currentPage();
        return page != nullptr && page->type == Narrative::PAGE_FIELD;
    }

    bool Handle(const std::string& line) {
        std::string_view input = line;
        // Tested before the page is looked at, so commands work on every page. An answer that has
        // to begin with a colon can be typed after a space, since the trim on field pages comes
        // later.
        if (!input.empty() && input[0] == ':') {
            return Command(input.substr(1));
        }
        const Page* page = reader_.currentPage();
        // With no page, Enter does nothing and other text gets a hint.
        if (page == nullptr) {
            if (!text::IsBlank(input)) {
                out_ << "There is no page to answer. Try :restart or :quit.\n";
            }
            return true;
        }
        if (IsField()) {
            std::string answer(text::Trim(input));
            // Enter alone takes the text of the first offered variant, the one Show prints in
            // brackets. If there is none, the empty answer is passed on.
            if (answer.empty() && !offered_.empty() && offered_[0].second->text) {
                answer = std::string(*offered_[0].second->text);  // the offered value
            }
            // Both calls share one guard: when the answer is refused with an exception, Next is
            // skipped and the reader can try again.
            Guard([&] {
                reader_.AcceptValue(answer);
                reader_.Next();
            });
            return true;
        }
        // Decided by the offered choices and not by the page type. While there are any, Enter
        // alone does not turn the page.
        if (!offered_.empty()) {
            std::optional<int32_t> number = text::ParseInt32(input);
            // Zero has to be refused here, because one is subtracted below to get a position.
            if (!number || *number < 1 || static_cast<size_t>(*number) > offered_.size()) {
                out_ << "Choose 1 to " << offered_.size() << ".\n";
                return true;
            }
            // Turns the printed number into the reader's own index. If offered_ holds the indexes
            // 0 and 2, typing 2 selects position 1 and so passes index 2. It is copied out before
            // Next, which refills offered_ through Show.
            int32_t index = offered_[static_cast<size_t>(*number) - 1].first;
            Guard([&] {
                reader_.AcceptVariant(index);
                reader_.Next();
            });
            return true;
        }
        Guard([&] { reader_.Next(); });
        return true;
    }

    bool Command(std::string_view command) {
        // Without a space, find gives npos and the whole text is the name.
        std::string_view name = command.substr(0, command.find(' '));
        if (name == "quit" || name == "q") {
            return false;
        }
        if (name == "vars" || name == "params") {
            const bool pageParams = name == "params";
            for (const auto& [key, value] : reader_.GetParameters()) {
                const auto& pageKeys = Page::tmpParameters;
                // Splits one parameter map into two listings: "emotion" and the keys in
                // Page::tmpParameters belong to :params, the others to :vars.
                const bool isPageParam =
                    key == "emotion" ||
                    std::find(std::begin(pageKeys), std::end(pageKeys), key) != std::end(pageKeys);
                if (isPageParam == pageParams) {
                    // Text is quoted and integers are not, so the number 10 and the text "10" can
                    // be told apart.
                    out_ << "  " << key << " = "
                         << (std::holds_alternative<int32_t>(value)
                                 ? Reader::ValueText(value)
                                 : "\"" + Reader::ValueText(value) + "\"")
                         << '\n';
                }
            }
        } else if (name == "set") {
            // Skips `set` and one space: `set gold 10` leaves `gold 10`, while a bare `set` leaves
            // nothing and gets the usage line. Later spaces stay in the value.
            std::string_view rest = command.size() > 4 ? command.substr(4) : std::string_view();
            size_t split = rest.find(' ');
            if (split == std::string_view::npos || split == 0) {
                out_ << "Usage: :set KEY VALUE\n";
            } else {
                Guard([&] { reader_.SetParam(rest.substr(0, split), rest.substr(split + 1)); });
            }
        } else if (name == "restart") {
            // Cleared before Next, since a restarted reading that ends within that call sets it
            // again; clearing it afterwards would lose that.
            ended_ = false;
            Guard([&] {
                reader_.SetParam(Reader::Reader::RESTART_PARAMETER, "1");
                reader_.Next();
            });
        } else {
            // Reached by :help and equally by an unknown command.
            out_ << "Enter turns the page; a number picks a choice; on a field page type the "
                    "answer.\n"
                    "  :vars            story variables\n"
                    "  :params          page parameters (background, sound, view)\n"
                    "  :set KEY VALUE   store a text variable\n"
                    "  :restart         start the chapter again\n"
                    "  :quit            leave\n";
        }
        return true;
    }

    void Show(const Page& page) {
        // The entries point at variants of the page shown before, so they are replaced before
        // anything else is printed.
        offered_.clear();
        reader_.FilterVariants(page, offered_);
        std::string heading = "── page " + page.ToString() +
                              (page.type.empty() ? "" : " · " + std::string(page.type));
        out_ << '\n' << Paint("2", heading) << '\n';
        // On dialogue pages the title is the speaker and shares a line with the text, as in `Ann:
        // Hello`; elsewhere it has its own line.
        const bool dialogue = page.type == Narrative::PAGE_DIALOGUE_LEFT ||
                              page.type == Narrative::PAGE_DIALOGUE_RIGHT;
        if (page.title) {
            out_ << Paint("1", std::string(*page.title) + (dialogue ? ":" : ""))
                 << (dialogue ? " " : "\n");
        }
        if (page.text) {
            // The speaker was printed without a line break, so one is needed here when no text
            // follows.
            out_ << *page.text << '\n';
        } else if (dialogue && page.title) {
            out_ << '\n';
        }
        if (page.prompt) {
            out_ << Paint("3", "(" + std::string(*page.prompt) + ")") << '\n';
        }
        if (page.type == Narrative::PAGE_FIELD) {
            std::string offered = !offered_.empty() && offered_[0].second->text
                                      ? " [" + std::string(*offered_[0].second->text) + "]"
                                      : "";
            out_ << "Type your answer" << offered << ".\n";
            // Variants of a field page are not listed as choices; only the first one's text
            // appears, as the default answer.
            return;
        }
        // Numbers start at 1 and follow the position in offered_, which is what Handle reverses.
        for (size_t i = 0; i < offered_.size(); ++i) {
            const Reader::Variant& variant = *offered_[i].second;
            out_ << "  " << Paint("36", std::to_string(i + 1) + ")") << ' '
                 << (variant.text ? std::string(*variant.text)
                                  : (variant.title ? std::string(*variant.title) : ""));
            if (variant.image) {
                out_ << Paint("2", " <" + std::string(*variant.image) + ">");
            }
            if (variant.type != Narrative::VARIANT_COMMON) {
                out_ << Paint("2", " [" + std::string(variant.type) + "]");
            }
            if (variant.price > 0) {
                out_ << Paint("33", " (" + std::to_string(variant.price) +
                                        (variant.price == 1 ? " gem)" : " gems)"));
            }
            out_ << '\n';
        }
    }

    std::istream& in_;
    std::ostream& out_;
    bool color_;
    // Changes only the prompt; input is still handled after the end, so :restart and :vars remain
    // usable.
    bool ended_ = false;
    Reader::Reader reader_;
    std::vector<Reader::VariantChoice> offered_;
};

}  // namespace

void RunTerminalSession(const PlayOptions& options, std::istream& in, std::ostream& out,
                        bool color) {
    TerminalSession session(in, out, color);
    // Destroyed before the session it refers to, and set up before Run so that errors logged while
    // loading are shown too.
    ScopedLogListener errors([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error || level == LogLevel::Exception) {
            session.ShowError(message);
        }
    });
    session.Run(options);
}

}  // namespace folio::tools
