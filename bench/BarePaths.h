#pragma once

#include <QSize>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct st_mysql;

namespace quelmora::bench {

// What the tool is measured against: Connector/C and libjpeg-turbo used directly, with nothing of ours
// between.

struct ResultRead {
    std::size_t bytes = 0;
    unsigned long long rows = 0;
};

// Runs `statement`, stores its result and touches every cell. Throws std::runtime_error with the client's
// text.
ResultRead runAndReadEveryCell(st_mysql* db, std::string_view statement);

// Decodes JPEG `bytes` at the smallest DCT scale that covers `display`, into `pixels` (4 bytes a pixel, the
// layout the tool decodes into), which is reused from call to call.
void decodeScaledJpeg(std::span<const std::uint8_t> bytes, QSize display, std::vector<std::uint8_t>& pixels);

} // namespace quelmora::bench
