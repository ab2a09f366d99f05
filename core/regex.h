#pragma once
// A compiled regular expression over UTF-8 text: Unicode classes (\w is a Unicode word
// character), lazy quantifiers, "." not matching a line feed. Compiled once (with JIT where the
// machine has it); the match buffer is kept and reused, so matching allocates nothing. Invalid
// UTF-8 in the subject never stops matching: its bytes simply match nothing that needs a valid
// character. Not for concurrent use of one object.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace folio {

class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Regex {
public:
    enum Options : uint32_t { NONE = 0, MULTILINE = 1 };

    // One match: the whole match and its groups as byte ranges of the subject. A group that
    // took no part has `npos` as its start.
    class Match {
    public:
        static constexpr size_t npos = std::string_view::npos;
        std::string_view Group(size_t index) const;
        size_t Start(size_t index = 0) const;
        size_t End(size_t index = 0) const;
        size_t groupCount() const { return groups_; }

    private:
        friend class Regex;
        std::string_view subject_;
        const size_t* ovector_ = nullptr;
        size_t groups_ = 0;
    };

    // Throws RegexError for a pattern that does not compile.
    explicit Regex(std::string_view pattern, uint32_t options = NONE);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // The first match starting at or after byte `start`; false when there is none or when the
    // engine's match limit was reached (logged: the text is treated as having no more matches).
    bool Find(std::string_view subject, size_t start, Match& match) const;

    // Calls f(const Match&) for each match, left to right; an empty match moves on by one
    // character so the walk always ends.
    template <class F>
    void ForEach(std::string_view subject, F&& f) const {
        Match m;
        size_t start = 0;
        while (start <= subject.size() && Find(subject, start, m)) {
            f(static_cast<const Match&>(m));
            start = m.End() > m.Start() ? m.End() : NextStart(subject, m.End());
        }
    }

    const std::string& pattern() const { return pattern_; }

private:
    static size_t NextStart(std::string_view subject, size_t at);
    struct Impl;
    std::string pattern_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace folio
