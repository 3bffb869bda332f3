#pragma once

#include "phone/QrCode.h"

#include <string>

namespace quelmora::cli {

// `code` drawn in text, two module rows a line with half blocks, dark on light inside a quiet zone of four
// modules. With `colours`, the lines set black on white themselves, so that a dark terminal shows it too.
std::string qrCodeForTerminal(const phone::QrCode& code, bool colours);

} // namespace quelmora::cli
