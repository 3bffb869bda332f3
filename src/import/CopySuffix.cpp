/*
 * Strips one copy suffix from the end of an upper-case file name stem. A bare copy word is looked
 * for first, then each number form in turn, and a copy word once more before the number. The
 * helpers cut views of the caller's text, so that text must outlive the result.
 */
#include "import/CopySuffix.h"

#include "config/PlainText.h"
#include "import/TextFold.h"

#include <array>

namespace quelmora::import {
namespace {

using config::trimmed;

// Copy words in upper case, as foldedForComparison gives them.
constexpr std::array<std::string_view, 3> copyWords{" - COPIA", " - C\xC3\x93PIA", " COPY"};

struct NumberForm {
    std::string_view before;
    std::string_view after;
    bool onlyAfterCopyWord;
};

constexpr std::array<NumberForm, 4> numberForms{{
    {" (", ")", false},
    {"_", "", false},
    {"-", "", false},
    {" ", "", true},
}};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// `text` without a copy number 1..99 at its end, or nullopt.
std::optional<std::string_view> withoutCopyNumber(std::string_view text) {
    // Counting stops at three digits, enough to know the number is above 99. "FOTO_12" gives
    // "FOTO_", while "FOTO_123" and "FOTO_05" give nullopt.
    std::size_t digits = 0;
    while (digits < text.size() && digits < 3 && isDigit(text[text.size() - 1 - digits]))
        ++digits;
    if (digits == 0 || digits == 3 || text[text.size() - digits] == '0')
        return std::nullopt;
    return text.substr(0, text.size() - digits);
}

std::optional<std::string_view> withoutCopyWord(std::string_view text) {
    for (std::string_view word : copyWords)
        if (text.ends_with(word))
            return text.substr(0, text.size() - word.size());
    return std::nullopt;
}

std::optional<std::string_view> nonEmptyTrimmed(std::string_view text) {
    text = trimmed(text);
    return text.empty() ? std::nullopt : std::optional(text);
}

} // namespace

std::optional<std::string_view> withoutCopySuffix(std::string_view stem) {
    // A copy word at the end settles the answer, even when nothing is left before it.
    if (const auto base = withoutCopyWord(stem))
        return nonEmptyTrimmed(*base);
    for (const NumberForm& form : numberForms) {
        if (!stem.ends_with(form.after))
            continue;
        const auto beforeNumber = withoutCopyNumber(stem.substr(0, stem.size() - form.after.size()));
        if (!beforeNumber || !beforeNumber->ends_with(form.before))
            continue;
        const std::string_view base = beforeNumber->substr(0, beforeNumber->size() - form.before.size());
        if (const auto beforeWord = withoutCopyWord(base))
            return nonEmptyTrimmed(*beforeWord);
        // A number after a plain space is often part of the name: "FOTO 2" is left alone, but
        // "FOTO COPY 2" gives "FOTO".
        if (!form.onlyAfterCopyWord)
            return nonEmptyTrimmed(base);
    }
    return std::nullopt;
}

} // namespace quelmora::import
