#pragma once

#include "catalog/Connection.h"
#include "config/ServerFile.h"

#include <cstdio>
#include <memory>

namespace quelmora::cli {

// The catalogue connection the window makes, connected: the server named by the first line of sys.txt,
// found where the window finds it, and the window's other settings. When there is no sys.txt, it cannot be
// read, or the server cannot be reached, the reason goes to `err` and the result is null.
std::unique_ptr<catalog::Connection> connectAsTheWindow(const config::ServerFilePlaces& places,
                                                        std::FILE* err);

} // namespace quelmora::cli
