/*
 * Reads and writes the cookie that carries a session's id. Giving and ending a session share the
 * name and attributes, because a browser replaces a cookie only when name and path agree.
 */
#include "phone/SessionCookie.h"

#include <string_view>

namespace quelmora::phone {
namespace {

constexpr std::string_view cookieName = "sessao";
constexpr std::string_view cookieAttributes = "; HttpOnly; SameSite=Strict; Path=/";

} // namespace

std::string sessionIdOf(const httplib::Request& request) {
    const std::string header = request.get_header_value("Cookie");
    // The views point into `header`, which must outlive them.
    std::string_view rest = header;
    while (!rest.empty()) {
        const std::size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        while (pair.starts_with(' '))
            pair.remove_prefix(1);
        // From "a=1; sessao=ab12" this takes "ab12". Testing for '=' right after the name keeps
        // "sessao2=x" from matching. The first match wins.
        if (pair.size() > cookieName.size() && pair.starts_with(cookieName) && pair[cookieName.size()] == '=')
            return std::string(pair.substr(cookieName.size() + 1));
    }
    return {};
}

std::string sessionCookieFor(const Session& session, bool isHttps) {
    return std::string(cookieName) + "=" + session.id + std::string(cookieAttributes) +
           (isHttps ? "; Secure" : "");
}

std::string endedSessionCookie() {
    return std::string(cookieName) + "=" + std::string(cookieAttributes) + "; Max-Age=0";
}

} // namespace quelmora::phone
