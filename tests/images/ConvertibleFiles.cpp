/*
 * Makes picture files in memory in three ways: through Qt's image writer, as a hand-built animated
 * GIF, and as a PNG that stops soon after its header. The GIF path collects one palette for all
 * frames, then sends each frame's pixels through an LzwPacker. The PNG path builds its chunks with
 * putPngChunk, which adds the length and checksum a reader verifies.
 */
#include "ConvertibleFiles.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

namespace quelmora::testfiles {
namespace {

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The checksum PNG prescribes, worked out bit by bit from the lowest bit, starting with all ones
// and inverted at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

void putPngChunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    putBigEndian(png, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so the place behind the length
    // is remembered.
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    putBigEndian(png, crc32(png.data() + typeAt, png.size() - typeAt));
}

// GIF's LZW codes, packed from the lowest bit up and cut into sub-blocks of at most 255 bytes.
class LzwPacker {
public:
    // Puts the new code above the bits still waiting and sends out whole bytes. The 3-bit codes 4,
    // 1, 4 add up to 4 + 8 + 256 = 0x10C: byte 0x0C goes out and one bit waits. The value must fit
    // its bits, or it would spill into the next code.
    void code(unsigned value, int bits) {
        m_pending |= value << m_pendingBits;
        m_pendingBits += bits;
        while (m_pendingBits >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_pending));
            m_pending >>= 8;
            m_pendingBits -= 8;
        }
    }
    // Pads the last byte with zero bits, then writes each block behind its length, 600 bytes as
    // 255, 255 and 90, and a zero length to end the list. The waiting bits are not cleared, so
    // each image needs a packer of its own.
    void finishInto(std::vector<std::uint8_t>& out) {
        if (m_pendingBits > 0)
            m_bytes.push_back(static_cast<std::uint8_t>(m_pending));
        for (std::size_t at = 0; at < m_bytes.size(); at += 255) {
            const std::size_t count = std::min<std::size_t>(255, m_bytes.size() - at);
            out.push_back(static_cast<std::uint8_t>(count));
            out.insert(out.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       m_bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
        }
        out.push_back(0);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    unsigned m_pending = 0;
    int m_pendingBits = 0;
};

void putLittleEndian16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

} // namespace

std::vector<std::uint8_t> writtenByQt(const QImage& image, const char* format,
                                      QImageIOHandler::Transformations transformation) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(transformation);
    // A format that Qt has no writer for ends here with Qt's own message, instead of handing the
    // test an empty file.
    if (!writer.write(image))
        throw std::runtime_error("Qt cannot write " + std::string(format) + ": " +
                                 writer.errorString().toStdString());
    return {bytes.begin(), bytes.end()};
}

// Needs at least one frame, as the first gives the size of the whole file, and frames of equal
// size, as each is read over that width and height. Colours are compared with their alpha, so two
// that differ only there take two places.
std::vector<std::uint8_t> animatedGif(const std::vector<QImage>& frames) {
    // The palette of all the frames, four colours at most: the first four colours met.
    std::vector<QRgb> palette;
    for (const QImage& frame : frames)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (std::find(palette.begin(), palette.end(), frame.pixel(x, y)) == palette.end())
                    palette.push_back(frame.pixel(x, y));
    if (palette.size() > 4)
        throw std::runtime_error("a GIF of these frames needs more than four colours");
    // The header below promises four colours, so missing ones are filled with black. The lookup of
    // a pixel finds the first match, so a repeated black does no harm.
    palette.resize(4, qRgb(0, 0, 0));

    const int width = frames.front().width();
    const int height = frames.front().height();
    std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a'};
    putLittleEndian16(gif, width);
    putLittleEndian16(gif, height);
    gif.insert(gif.end(), {0x81, 0, 0}); // a global table of 2^(1+1) colours
    for (const QRgb colour : palette)
        gif.insert(gif.end(),
                   {static_cast<std::uint8_t>(qRed(colour)), static_cast<std::uint8_t>(qGreen(colour)),
                    static_cast<std::uint8_t>(qBlue(colour))});
    // Loop for ever, as animations on web pages do.
    gif.insert(gif.end(),
               {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    for (const QImage& frame : frames) {
        // The delay is counted in hundredths of a second, hence 10.
        gif.insert(gif.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0}); // a tenth of a second each
        gif.push_back(0x2C);
        putLittleEndian16(gif, 0);
        putLittleEndian16(gif, 0);
        putLittleEndian16(gif, width);
        putLittleEndian16(gif, height);
        gif.push_back(0);
        // Codes of 2-bit pixels are 3 bits wide; a clear code before each pixel keeps the decoder's table
        // empty, so that the codes never widen.
        constexpr int minimumCodeSize = 2;
        // Pixels use codes 0 to 3, so the clear code is 1 << 2 and the end code follows it.
        constexpr unsigned clear = 4;
        constexpr unsigned end = 5;
        gif.push_back(minimumCodeSize);
        LzwPacker packer;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The first code after a clear adds nothing to the decoder's table. The price is 6
                // bits a pixel: a 64-pixel frame takes 64 * 6 + 3 = 387 bits, or 49 bytes before
                // the blocks are cut.
                packer.code(clear, 3);
                const auto index =
                    std::find(palette.begin(), palette.end(), frame.pixel(x, y)) - palette.begin();
                packer.code(static_cast<unsigned>(index), 3);
            }
        packer.code(end, 3);
        packer.finishInto(gif);
    }
    gif.push_back(0x3B);
    return gif;
}

// The size is only claimed, so a test can present a huge picture in a few dozen bytes. The
// checksums are right, so a reader gets past the header and meets the claimed size; no closing
// chunk follows.
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter method, no interlace
    putPngChunk(png, "IHDR", header);
    // The first bytes of a deflate stream, as far as any reader would get before it needed the rows.
    putPngChunk(png, "IDAT", {0x78, 0x9C, 0xED, 0xC1, 0x01, 0x0D, 0x00, 0x00});
    return png;
}

} // namespace quelmora::testfiles
