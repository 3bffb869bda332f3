/*
 * Trims and checks text against fixed ASCII characters, whatever the locale. The result of trimmed
 * points into the caller's text, so it must not outlive it.
 */
#include "config/PlainText.h"

#include <algorithm>

namespace quelmora::config {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool isAllDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace quelmora::config
