#pragma once

#include "images/ImageError.h"

#include <functional>
#include <string>

namespace quelmora::images::test {

// The message of the ImageError that `action` raises, or "no error".
inline std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ImageError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace quelmora::images::test
