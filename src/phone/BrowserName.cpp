#include "phone/BrowserName.h"

#include <array>
#include <cctype>
#include <utility>

namespace quelmora::phone {
namespace {

// Browsers built on another one name theirs in the User-Agent too: the more particular marks come first.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> browserMarks{{
    {"SamsungBrowser/", "Samsung Internet"},
    {"EdgA/", "Edge"},
    {"EdgiOS/", "Edge"},
    {"Edg/", "Edge"},
    {"OPR/", "Opera"},
    {"CriOS/", "Chrome"},
    {"FxiOS/", "Firefox"},
    {"Firefox/", "Firefox"},
    {"Chrome/", "Chrome"},
    // Safari gives its own version after "Version/"; "Safari/" carries WebKit's.
    {"Version/", "Safari"},
    {"Safari/", "Safari"},
}};

// The iPhone's and iPad's own names come before "Mac OS X", which they also carry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> systemMarks{{
    {"Android", "Android"},
    {"iPhone", "iPhone"},
    {"iPad", "iPad"},
    {"Windows", "Windows"},
    {"Macintosh", "Mac"},
    {"Linux", "Linux"},
}};

constexpr std::size_t longestUnknownName = 40;

std::string_view majorVersionAt(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < 6 && std::isdigit(static_cast<unsigned char>(text[digits])) != 0)
        ++digits;
    return text.substr(0, digits);
}

} // namespace

std::string browserName(std::string_view userAgent) {
    std::string browser;
    for (const auto& [mark, name] : browserMarks) {
        const std::size_t at = userAgent.find(mark);
        if (at == std::string_view::npos)
            continue;
        browser = name;
        if (const std::string_view version = majorVersionAt(userAgent.substr(at + mark.size()));
            !version.empty())
            browser += " " + std::string(version);
        break;
    }
    std::string_view system;
    for (const auto& [mark, name] : systemMarks) {
        if (userAgent.find(mark) != std::string_view::npos) {
            system = name;
            break;
        }
    }
    if (browser.empty() && system.empty())
        return userAgent.empty() ? std::string("navegador sem nome")
                                 : std::string(userAgent.substr(0, longestUnknownName));
    if (browser.empty())
        return "navegador · " + std::string(system);
    return system.empty() ? browser : browser + " · " + std::string(system);
}

} // namespace quelmora::phone
