#pragma once

#include <string_view>

namespace quelmora::cli {

// The program's version: the project's release, and the checkout's commit when it was built from one
// ("0.1+git.bfcfb8c").
std::string_view programVersion();

} // namespace quelmora::cli
