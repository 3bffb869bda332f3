#pragma once

#include "seed/Ean13.h"
#include "seed/Fixture.h"
#include "seed/SamplePictures.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quelmora::test {

// A folder of picture files the import tests make, removed with the test.
class ImportFolder {
public:
    ImportFolder() {
        char pattern[] = "/tmp/quelmora-import-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~ImportFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ImportFolder(const ImportFolder&) = delete;
    ImportFolder& operator=(const ImportFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // A small photo; `shade` makes each file's picture different from the others.
    std::filesystem::path addJpeg(const std::string& name, int shade) {
        return addBytes(name, seed::encodeJpeg(picture(shade), 90));
    }
    // A photo of fine grain, whose JPEG file runs to several hundred kilobytes.
    std::filesystem::path addPhoto(const std::string& name, int width, int height) {
        return addBytes(name, seed::encodeJpeg(seed::drawPhoto(7, width, height), 95));
    }
    // A small JPEG whose header holds `segments` application segments of 60,000 bytes, as cameras and
    // editors write large previews and colour profiles, before the picture.
    std::filesystem::path addJpegWithLargeHeader(const std::string& name, int segments) {
        std::vector<std::uint8_t> jpeg = seed::encodeJpeg(picture(1), 90);
        std::vector<std::uint8_t> segment{0xFF, 0xEF, 60000 >> 8, 60000 & 0xFF};
        segment.resize(2 + 60000, 'x');
        for (int i = 0; i < segments; ++i)
            jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
        return addBytes(name, jpeg);
    }
    std::filesystem::path addBmp(const std::string& name, int shade) {
        return addBytes(name, seed::encodeBmp(picture(shade)));
    }
    // A PNG with a transparent half, which is stored as the JPEG it converts to.
    std::filesystem::path addPng(const std::string& name, int shade) {
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(QColor(shade % 256, 90, 160, 255));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                image.setPixelColor(x, y, Qt::transparent);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QByteArray bytes = buffer.data();
        return addBytes(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    std::filesystem::path addText(const std::string& name, const std::string& text) {
        return addBytes(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    std::filesystem::path addBytes(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path file = m_path / name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

private:
    static QImage picture(int shade) {
        QImage image(48, 32, QImage::Format_RGB32);
        image.fill(QColor(shade % 256, (shade * 7) % 256, (shade * 13) % 256));
        return image;
    }

    std::filesystem::path m_path;
};

// The barcode the fixture catalogue gives product `code`.
inline std::string fixtureBarcode(int code) {
    return seed::makeEan13(1234, code);
}

} // namespace quelmora::test
