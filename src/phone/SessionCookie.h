#pragma once

#include "phone/SessionBook.h"

#include <httplib.h>
#include <string>

namespace quelmora::phone {

// The session a request's cookie names, as given (it may name none): empty when there is no such cookie.
std::string sessionIdOf(const httplib::Request& request);

// The Set-Cookie value that gives a phone its session: out of the page's scripts' reach (HttpOnly), never
// sent by a request another site starts (SameSite=Strict), for every route (Path=/); under HTTPS, never sent
// over plain HTTP (Secure).
std::string sessionCookieFor(const Session& session, bool isHttps);

// The Set-Cookie value that makes a phone forget its session.
std::string endedSessionCookie();

} // namespace quelmora::phone
