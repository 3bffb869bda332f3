/*
 * Encodes and decodes Base64 with SSSE3 and AVX2 instructions. The lane helpers convert 12 bytes
 * to 16 characters or back, and the AVX2 forms do two such lanes at once. The four exported loops
 * place those helpers along a line of 57 bytes and 76 characters, overlapping loads and stores
 * where the line is no multiple of a vector. Stores may run past the useful output, so blocks are
 * written in ascending order and later output covers the excess. The loops stop early rather than
 * load outside the input, and the caller finishes from the returned position.
 */
#include "images/Base64Kernels.h"

#include <immintrin.h>

// The vector forms of the codec follow Wojciech Muła's SIMD Base64 algorithms: 12 bytes become 16 characters
// per 128-bit lane, and 16 characters are checked against the alphabet and packed into 12 bytes.
namespace quelmora::images::kernels {
namespace {

// The target attribute lets these helpers use the instruction set without compiling the whole file
// for it. Being always inlined, they can be called only from functions whose own target includes
// that set; AVX2 functions may use the SSSE3 helpers.
#define QUELMORA_SSSE3 __attribute__((target("ssse3"), always_inline)) inline
#define QUELMORA_AVX2 __attribute__((target("avx2"), always_inline)) inline

// Turns the first 12 bytes of `in` into 16 characters; the last 4 are ignored. The shuffle spreads
// each group b0 b1 b2 as b1 b0 b2 b1, so that every 6-bit value lies inside one 16-bit word.
QUELMORA_SSSE3 __m128i encodeLane(__m128i in) {
    in = _mm_shuffle_epi8(in, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
    // Multiplying shifts neighbouring words by different amounts: here the first and third values
    // of a group move right by 10 and 6 bits, and below the second and fourth move left by 4 and
    // 8. Each value ends in its own byte: 0x4D 0x61 0x6E becomes 19, 22, 5, 46.
    const __m128i high =
        _mm_mulhi_epu16(_mm_and_si128(in, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
    const __m128i low =
        _mm_mullo_epi16(_mm_and_si128(in, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    // 0..25 -> 13 ("A" offset), 26..51 -> 0 ("a" offset), 52..61 -> 1..10 (digits), 62 -> 11, 63 -> 12.
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    range = _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    // Indexed by `range`, this holds what to add to a value. Value 28 has range 0, so 71 is added
    // and gives 99, 'c'; value 62 has range 11, so -19 gives 43, '+'.
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values);
}

// The steps of encodeLane on two lanes. The byte shuffle does not cross between 128-bit halves, so
// each half must begin with its own 12 bytes, as encodeLanesAt loads them.
QUELMORA_AVX2 __m256i encodeLanes(__m256i in) {
    const __m256i order =
        _mm256_broadcastsi128_si256(_mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
    in = _mm256_shuffle_epi8(in, order);
    const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0fc0fc00)),
                                            _mm256_set1_epi32(0x04000040));
    const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003f03f0)),
                                           _mm256_set1_epi32(0x01000010));
    const __m256i values = _mm256_or_si256(high, low);
    __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    range = _mm256_or_si256(
        range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
    const __m256i offsets = _mm256_broadcastsi128_si256(
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0));
    return _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), values);
}

// Nibble tables: a character is in the alphabet when its low- and high-nibble classes share no bit.
QUELMORA_SSSE3 __m128i lowNibbleClasses() {
    return _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B,
                         0x1B, 0x1A);
}
QUELMORA_SSSE3 __m128i highNibbleClasses() {
    return _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10);
}
// What to add to a character to get its value, chosen by its high nibble ("/" has its own entry).
QUELMORA_SSSE3 __m128i valueOffsets() {
    return _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
}
QUELMORA_SSSE3 __m128i packOrder() {
    // A decoded group lies in its 32-bit unit with the lowest byte first. This reverses its three
    // bytes and drops the empty fourth; the -1 entries put zeros in the last 4 bytes.
    return _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
}

// Decodes 16 alphabet characters into 12 bytes (16 are stored); false, storing nothing, if any is not one.
QUELMORA_SSSE3 bool decodeLane(const char* text, std::uint8_t* out) {
    const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    // Serves twice: as a mask and as the character '/' compared with below. Bit 5, which it lets
    // through, does not matter, since the shuffle looks only at the low four bits and bit 7 of an
    // index.
    const __m128i nibbleMask = _mm_set1_epi8(0x2F);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), nibbleMask);
    const __m128i classes =
        _mm_and_si128(_mm_shuffle_epi8(lowNibbleClasses(), _mm_and_si128(chars, nibbleMask)),
                      _mm_shuffle_epi8(highNibbleClasses(), high));
    // A shared bit leaves a positive byte in `classes`. The test comes before the store, so a
    // refused block changes no output.
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(classes, _mm_setzero_si128())) != 0)
        return false;
    const __m128i slash = _mm_cmpeq_epi8(chars, nibbleMask);
    // `slash` is -1 for '/' and 0 otherwise, which moves its index from 2 to 1: 47 + 16 = 63. '+'
    // has the same high nibble but keeps index 2: 43 + 19 = 62.
    const __m128i values = _mm_add_epi8(chars, _mm_shuffle_epi8(valueOffsets(), _mm_add_epi8(slash, high)));
    // Joins values in pairs as first * 64 + second, then pairs as first * 4096 + second. 19, 22,
    // 5, 46 give 1238 and 366, then 5071214, which is 0x4D616E.
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(groups, packOrder()));
    return true;
}

// Decodes 32 alphabet characters into 24 bytes (32 are stored); false if any is not one.
QUELMORA_AVX2 bool decodeLanes(const char* text, std::uint8_t* out) {
    const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text));
    const __m256i nibbleMask = _mm256_set1_epi8(0x2F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), nibbleMask);
    const __m256i classes =
        _mm256_and_si256(_mm256_shuffle_epi8(_mm256_broadcastsi128_si256(lowNibbleClasses()),
                                             _mm256_and_si256(chars, nibbleMask)),
                         _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(highNibbleClasses()), high));
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi8(classes, _mm256_setzero_si256())) != 0)
        return false;
    const __m256i slash = _mm256_cmpeq_epi8(chars, nibbleMask);
    const __m256i values =
        _mm256_add_epi8(chars, _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(valueOffsets()),
                                                   _mm256_add_epi8(slash, high)));
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i packed = _mm256_shuffle_epi8(groups, _mm256_broadcastsi128_si256(packOrder()));
    // After the shuffle each half holds 12 bytes and 4 zeros. Moving 32-bit units 4 to 6 down
    // beside 0 to 2 closes the gap, so the 24 bytes are contiguous and zeros follow.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7)));
    return true;
}

QUELMORA_SSSE3 void encodeLaneAt(const std::uint8_t* bytes, char* out) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), encodeLane(in));
}

QUELMORA_AVX2 void encodeLanesAt(const std::uint8_t* bytes, char* out) {
    // The loads start 12 bytes apart, not 16, so each half begins at a group. Together they read
    // 28 bytes, of which 24 are encoded.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 12));
    const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), encodeLanes(in));
}

void endLine(char* line) {
    line[charsPerLine] = '\r';
    line[charsPerLine + 1] = '\n';
}

// A line's last vector load reads bytes 48 to 63 of it.
constexpr std::size_t bytesReadPerLine = 64;

bool hasLineSeparator(const char* text) {
    return text[charsPerLine] == '\r' && text[charsPerLine + 1] == '\n';
}

} // namespace

__attribute__((target("ssse3"))) std::size_t encodeLinesSsse3(const std::uint8_t* bytes, std::size_t size,
                                                              char* out) {
    std::size_t done = 0;
    // Needs 64 readable bytes to encode 57. With 120 bytes one line is done, as 57 + 64 exceeds
    // 120, and 63 bytes are left to the caller; with 121 two are done.
    for (; done + bytesReadPerLine <= size; done += bytesPerLine, out += lineWithSeparator) {
        for (std::size_t lane = 0; lane < 5; ++lane)
            encodeLaneAt(bytes + done + 12 * lane, out + 16 * lane);
        // Must follow the lanes: the fifth also encodes bytes 57 to 59, of the next line, into
        // characters 76 to 79. CR LF replaces the first two, and the next line's text the others.
        endLine(out);
    }
    return done;
}

__attribute__((target("avx2"))) std::size_t encodeLinesAvx2(const std::uint8_t* bytes, std::size_t size,
                                                            char* out) {
    std::size_t done = 0;
    for (; done + bytesReadPerLine <= size; done += bytesPerLine, out += lineWithSeparator) {
        encodeLanesAt(bytes + done, out);
        encodeLanesAt(bytes + done + 24, out + 32);
        // Only 12 bytes' worth of characters are left to fill, so a single lane is used; a double
        // one would read up to byte 75, beyond the 64 checked.
        encodeLaneAt(bytes + done + 48, out + 64);
        endLine(out);
    }
    return done;
}

// A line's 76 characters are decoded as blocks at characters 0, 16, 32, 48 and 60; the last block overlaps
// the one before it and rewrites three bytes with the same values.
__attribute__((target("ssse3"))) std::size_t decodeRunSsse3(const char* text, std::size_t size,
                                                            std::uint8_t* out, std::size_t& written) {
    std::size_t pos = 0;
    for (;;) {
        std::uint8_t* const at = out + written;
        // The size test comes first because the separator test reads characters 76 and 77. If a
        // later block is refused, `written` has not moved, so what the earlier blocks stored is
        // simply overwritten.
        if (size - pos >= lineWithSeparator && hasLineSeparator(text + pos) && decodeLane(text + pos, at) &&
            decodeLane(text + pos + 16, at + 12) && decodeLane(text + pos + 32, at + 24) &&
            decodeLane(text + pos + 48, at + 36) && decodeLane(text + pos + 60, at + 45)) {
            pos += lineWithSeparator;
            written += bytesPerLine;
        } else if (size - pos >= 16 && decodeLane(text + pos, at)) {
            // Reached for text without line breaks, a short last line, or a line with a foreign
            // character, whose leading blocks are still taken. Sixteen characters are four whole
            // groups, so the position stays on a group boundary.
            pos += 16;
            written += 12;
        } else {
            return pos;
        }
    }
}

__attribute__((target("avx2"))) std::size_t decodeRunAvx2(const char* text, std::size_t size,
                                                          std::uint8_t* out, std::size_t& written) {
    std::size_t pos = 0;
    for (;;) {
        std::uint8_t* const at = out + written;
        // Two double lanes cover characters 0 to 63. The last block is single and starts at 60,
        // because a double one at 64 would take in the CR LF and be refused.
        if (size - pos >= lineWithSeparator && hasLineSeparator(text + pos) && decodeLanes(text + pos, at) &&
            decodeLanes(text + pos + 32, at + 24) && decodeLane(text + pos + 60, at + 45)) {
            pos += lineWithSeparator;
            written += bytesPerLine;
        } else if (size - pos >= 32 && decodeLanes(text + pos, at)) {
            pos += 32;
            // The block stored 32 bytes for these 24; the 8 beyond are what outputSlack makes room
            // for at the end of the buffer.
            written += 24;
        } else if (size - pos >= 16 && decodeLane(text + pos, at)) {
            // Picks up 16 characters when fewer than 32 remain or when the second half of a double
            // block was refused.
            pos += 16;
            written += 12;
        } else {
            // May be 0. The characters from here on, such as a line end, padding or a tail under
            // 16 characters, are the caller's to handle.
            return pos;
        }
    }
}

} // namespace quelmora::images::kernels
