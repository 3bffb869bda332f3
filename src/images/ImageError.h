#pragma once

#include <stdexcept>

namespace quelmora::images {

// A picture that can't be read, decoded or loaded; the message is the text the user reads.
class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quelmora::images
