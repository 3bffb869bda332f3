#pragma once

#include "catalog/DatabaseError.h"
#include "phone/JsonText.h"

#include <httplib.h>
#include <string>
#include <string_view>
#include <utility>

namespace quelmora::phone {

inline const char* const htmlContentType = "text/html; charset=utf-8";
inline const char* const jsonContentType = "application/json; charset=utf-8";

// A reply of `status` with what went wrong, for the page to show.
inline void replyError(httplib::Response& response, int status, std::string_view message) {
    response.status = status;
    response.set_content(errorJson(message), jsonContentType);
}

// Runs a route's work, turning a lost server into 503 and any other failure into 500, each with its text.
template <typename Work> void answer(httplib::Response& response, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const catalog::DatabaseError& e) {
        replyError(response, 503, std::string("Sem conexão com o banco de dados: ") + e.what());
    } catch (const std::exception& e) {
        replyError(response, 500, e.what());
    }
}

} // namespace quelmora::phone
