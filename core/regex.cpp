/*
 * Wraps PCRE2 for UTF-8 text: the constructor compiles the pattern and sets up the match buffer,
 * and Find runs one search into that buffer. A Match holds no offsets of its own but points into
 * the buffer and views the subject. The next successful Find on the same Regex therefore
 * overwrites earlier matches, and a ForEach callback must not search with the Regex that is
 * calling it.
 */
#include "core/regex.h"

// Needed before the header, which maps its generic names to the 8-bit functions by this width.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/log.h"
#include "core/text.h"

namespace folio {

struct Regex::Impl {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    pcre2_match_context* context = nullptr;
    bool jit = false;

    // Also runs when the constructor throws after a failed compile; the pointers are then still
    // null, which the free functions accept.
    ~Impl() {
        pcre2_match_context_free(context);
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
};

namespace {
// Limits one match attempt so a pathological pattern on a long text cannot hang a frame.
constexpr uint32_t MATCH_LIMIT = 10'000'000;
}  // namespace

Regex::Regex(std::string_view pattern, uint32_t options)
    : pattern_(pattern), impl_(std::make_unique<Impl>()) {
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if ((options & MULTILINE) != 0) {
        flags |= PCRE2_MULTILINE;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                flags, &errorCode, &errorOffset, nullptr);
    if (impl_->code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        throw RegexError("Regex `" + pattern_ + "` at " + std::to_string(errorOffset) + ": " +
                         reinterpret_cast<const char*>(message));
    }
    // A failed JIT compile is not an error: Find then uses the interpreter.
    impl_->jit = pcre2_jit_compile(impl_->code, PCRE2_JIT_COMPLETE) == 0;
    impl_->data = pcre2_match_data_create_from_pattern(impl_->code, nullptr);
    impl_->context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(impl_->context, MATCH_LIMIT);
}

Regex::~Regex() = default;

bool Regex::Find(std::string_view subject, size_t start, Match& match) const {
    if (start > subject.size()) {
        return false;
    }
    const auto* data = reinterpret_cast<PCRE2_SPTR>(subject.data());
    const int rc = impl_->jit ? pcre2_jit_match(impl_->code, data, subject.size(), start, 0,
                                                impl_->data, impl_->context)
                              : pcre2_match(impl_->code, data, subject.size(), start, 0,
                                            impl_->data, impl_->context);
    if (rc == PCRE2_ERROR_NOMATCH) {
        return false;
    }
    if (rc < 0) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(rc, message, sizeof message);
        Log::Error("Regex `" + pattern_ + "` stopped matching: " +
                   reinterpret_cast<const char*>(message));
        return false;
    }
    match.subject_ = subject;
    match.ovector_ = pcre2_get_ovector_pointer(impl_->data);
    // The buffer is sized from the pattern, so groups that took no part are counted too.
    match.groups_ = pcre2_get_ovector_count(impl_->data);
    return true;
}

size_t Regex::NextStart(std::string_view subject, size_t at) {
    if (at >= subject.size()) {
        // One past the end makes ForEach stop after an empty match at the end of the subject.
        return subject.size() + 1;
    }
    // A whole character is skipped, so the next search starts on a character boundary: past an "é"
    // at 0 it starts at 2.
    return at + text::DecodeAt(subject, at).length;
}

size_t Regex::Match::Start(size_t index) const {
    return index < groups_ ? ovector_[2 * index] : npos;
}

size_t Regex::Match::End(size_t index) const {
    return index < groups_ ? ovector_[2 * index + 1] : npos;
}

std::string_view Regex::Match::Group(size_t index) const {
    const size_t start = Start(index);
    if (start == PCRE2_UNSET || start == npos) {
        return {};
    }
    return subject_.substr(start, End(index) - start);
}

}  // namespace folio
