#pragma once

#include "images/PictureLimits.h"

#include <cstddef>
#include <cstdint>

// What the reader program may take, so that a hostile picture file costs the machine a bounded share.
namespace quelmora::barcode {

// The largest picture file the reader takes: an uncompressed picture of the most pixels the images layer
// decodes (64 megapixels) at four bytes a pixel, with room for its headers. The search is not told the
// server's packet limit (it also reads files that the tool reduces before storing), so the bound is what the
// reader can use at all: a larger file is refused by the search before the reader starts, and by the reader
// itself before it is read whole.
constexpr std::size_t maxReaderFileBytes = 4 * static_cast<std::size_t>(images::maxShownPixels) + (1 << 20);

// The address space the reader may take. Measured (Debian 12, the reader's libraries taking about 90 MB of
// it): a 64-megapixel BMP, 24- or 32-bit (192 or 256 MB, the largest file taken), is read within 896 MB but
// not within 768 MB; a 64-megapixel JPEG of noise within 512 MB.
constexpr std::uint64_t defaultReaderMemory = std::uint64_t{1} << 30;

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a reader built with it
// cannot start under an address-space limit: such a build (the sanitizer checks) runs it unlimited.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool readerMemoryIsLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool readerMemoryIsLimited = false;
#else
constexpr bool readerMemoryIsLimited = true;
#endif
#else
constexpr bool readerMemoryIsLimited = true;
#endif

} // namespace quelmora::barcode
