/*
 * Checks Base64 encoding and decoding on each implementation this machine can run, with the
 * portable one as the reference. Fixed texts pin the portable path and the others alike; random
 * bytes and damaged texts then compare the others with it. The last tests cover the public
 * functions and the arithmetic that tells how many bytes fit in a given number of characters.
 */
#include "images/Base64.h"

#include "images/Base64Path.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace quelmora::images;

namespace {

// Gives 03, 0A, 11 and so on, which encode to "AwoR". A shorter pattern is the beginning of a
// longer one, so the expected texts share their first lines.
std::vector<std::uint8_t> pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The same seed gives the same bytes in every run, so a failure can be repeated.
std::vector<std::uint8_t> randomBytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(n);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// A path that is not available gets no tests at all, instead of failing ones.
std::vector<Base64Path> availablePaths() {
    std::vector<Base64Path> paths;
    for (const auto path : {Base64Path::Portable, Base64Path::Ssse3, Base64Path::Avx2})
        if (isAvailable(path))
            paths.push_back(path);
    return paths;
}

// The encoded pattern of 114 bytes: line1 holds bytes 0 to 56 and line2 bytes 57 to 113, 76
// characters each.
const std::string line1 = "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSL";
const std::string line2 = "kpmgp661vMPK0djf5u30+wIJEBceJSwzOkFIT1ZdZGtyeYCHjpWco6qxuL/GzdTb4unw9/4FDBMa";

struct EncodeCase {
    std::size_t bytes;
    std::string text;
};

class Base64OnEveryPath : public testing::TestWithParam<Base64Path> {};

TEST_P(Base64OnEveryPath, EncodesLinesOf76WithSeparatorAfterEveryCompleteLine) {
    const std::vector<EncodeCase> cases = {
        {0, ""},
        {1, "Aw=="},
        {2, "Awo="},
        {3, "AwoR"},
        {56, "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYQ="},
        {57, line1 + "\r\n"},
        {58, line1 + "\r\nkg=="},
        {114, line1 + "\r\n" + line2 + "\r\n"},
    };
    for (const auto& c : cases) {
        const std::string text = encodeBase64With(pattern(c.bytes), GetParam());
        EXPECT_EQ(text, c.text) << c.bytes << " bytes";
        // Four characters for each group of three bytes begun, and two for each 57 bytes
        // completed. 58 bytes give 4 * 20 + 2 = 82. 56 bytes also fill 76 characters, but with
        // padding, so no separator follows.
        EXPECT_EQ(text.size(), 4 * ((c.bytes + 2) / 3) + 2 * (c.bytes / 57)) << c.bytes << " bytes";
    }
}

TEST_P(Base64OnEveryPath, DecodesAlphabetCharactersAloneAndNeverFails) {
    struct DecodeCase {
        std::string text;
        std::vector<std::uint8_t> bytes;
    };
    // Whatever is outside the alphabet is skipped, padding included, so "Aw==oR" reads on as
    // "AwoR". Bits left over that make no whole byte are dropped: "A" has 6 and gives nothing,
    // "Aw" has 12 and gives one byte.
    const std::vector<DecodeCase> cases = {
        {"", {}},
        {"A", {}},
        {"====", {}},
        {"\r\n \t", {}},
        {"Aw==", {0x03}},
        {"Awo=", {0x03, 0x0A}},
        {"Aw", {0x03}},
        {"Awo", {0x03, 0x0A}},
        {"Aw==oR", {0x03, 0x0A, 0x11}},
        {"A\r\nw o\nR", {0x03, 0x0A, 0x11}},
        {"Aw\xC3\xA7oR\x80", {0x03, 0x0A, 0x11}},
        {"AwoRG", {0x03, 0x0A, 0x11}},
        {line1 + "\r\n" + line2 + "\r\n", pattern(114)},
        {line1 + line2, pattern(114)},
        {line1.substr(0, 30) + "\r\n" + line1.substr(30) + "\n\n" + line2 + "=", pattern(114)},
        {line1 + "\r\n=" + line2.substr(1) + "\r\n", {}},
    };
    // Leaves out the last case, whose bytes are not listed; it is checked by itself below.
    for (std::size_t i = 0; i + 1 < cases.size(); ++i)
        EXPECT_EQ(decodeBase64With(cases[i].text, GetParam()), cases[i].bytes) << "case " << i;

    // One character lost at a line's start shifts every later value: the result differs but decoding goes on.
    const auto shifted = decodeBase64With(cases.back().text, GetParam());
    // 76 + 75 characters remain, 906 bits, which make 113 whole bytes. The first 57 come from the
    // undamaged line.
    EXPECT_EQ(shifted.size(), 113u);
    EXPECT_TRUE(std::equal(shifted.begin(), shifted.begin() + 57, pattern(57).begin()));
}

TEST_P(Base64OnEveryPath, RoundTripsEveryLengthAndMatchesThePortablePath) {
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    // The lengths up to 300 cross five line ends and meet every remainder of three; 5700 and 5701
    // end exactly on a line and one byte past it.
    lengths.insert(lengths.end(), {1023, 4096, 57 * 100, 57 * 100 + 1, 100000});
    for (const std::size_t n : lengths) {
        const auto bytes = randomBytes(n, static_cast<std::uint32_t>(n));
        const std::string text = encodeBase64With(bytes, GetParam());
        ASSERT_EQ(text, encodeBase64With(bytes, Base64Path::Portable)) << n << " bytes";
        ASSERT_EQ(decodeBase64With(text, GetParam()), bytes) << n << " bytes";
    }
}

TEST_P(Base64OnEveryPath, DecodesDamagedTextAsThePortablePathDoes) {
    if (GetParam() == Base64Path::Portable)
        GTEST_SKIP() << "the reference itself";
    std::mt19937 random(7);
    // Mixes alphabet characters with padding, blanks, line ends and bytes above 7F, so damage may
    // either shift the values or just be skipped.
    const std::string noise = "AZaz09+/=\r\n \x80\xFF-_.";
    for (int round = 0; round < 300; ++round) {
        std::string text = encodeBase64With(randomBytes(random() % 2000, random()), Base64Path::Portable);
        const int damages = static_cast<int>(random() % 6);
        // The text can be empty, as the random length may be 0; the check keeps the remainder
        // below from dividing by zero.
        for (int d = 0; d < damages && !text.empty(); ++d) {
            const std::size_t at = random() % text.size();
            const char c = noise[random() % noise.size()];
            if (random() % 2)
                text[at] = c;
            else
                text.insert(at, 1, c);
        }
        ASSERT_EQ(decodeBase64With(text, GetParam()), decodeBase64With(text, Base64Path::Portable))
            << "round " << round;
    }
}

std::string pathName(const testing::TestParamInfo<Base64Path>& path) {
    switch (path.param) {
    case Base64Path::Avx2:
        return "Avx2";
    case Base64Path::Ssse3:
        return "Ssse3";
    case Base64Path::Portable:
        break;
    }
    return "Portable";
}

INSTANTIATE_TEST_SUITE_P(Paths, Base64OnEveryPath, testing::ValuesIn(availablePaths()), pathName);

TEST(Base64, PublicFunctionsUseTheFastestPath) {
    const auto bytes = randomBytes(10000, 1);
    EXPECT_EQ(EncodeBase64(bytes), encodeBase64With(bytes, Base64Path::Portable));
    EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
}

// For 78 characters the answer is 57 bytes, for 77 only 56, since the 57th byte brings the
// separator with it.
TEST(Base64, TheLargestEncodableCountIsTheLastOneWhoseTextFits) {
    // Around whole lines (78 characters for 57 bytes) and the groups of four inside one.
    for (std::uint64_t characters = 0; characters < 400; ++characters) {
        const std::uint64_t bytes = largestEncodable(characters);
        EXPECT_LE(EncodeBase64(pattern(bytes)).size(), characters) << characters;
        EXPECT_GT(EncodeBase64(pattern(bytes + 1)).size(), characters) << characters;
    }
    const std::uint64_t serverLimit = 16 * 1024 * 1024;
    // Uses the computed length, so nothing of this size is encoded. 215092 whole lines take
    // 16777176 characters, and the 40 left hold 30 bytes: 12260274 bytes fill the limit exactly.
    EXPECT_LE(encodedLength(largestEncodable(serverLimit)), serverLimit);
    EXPECT_GT(encodedLength(largestEncodable(serverLimit) + 1), serverLimit);
}

} // namespace
