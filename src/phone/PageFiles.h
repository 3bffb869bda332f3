#pragma once

#include <string>
#include <string_view>

namespace quelmora::phone {

// The page's files, built into the program: index.html, app.css, app.js, parear.html. Throws when `name` is
// not one of them.
std::string pageFile(std::string_view name);

} // namespace quelmora::phone
