#include "import/EncodedPicture.h"

#include "images/Base64.h"
#include "images/ImageError.h"
#include "images/ImageText.h"
#include "images/JpegPicture.h"
#include "images/PictureFile.h"
#include "images/RegularFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace quelmora::import {

namespace {

// A JPEG's text is made a piece at a time, as the file is read: a whole number of Base64 lines of 57 bytes,
// so that the pieces' texts joined are the text of the whole file.
constexpr std::size_t jpegPiece = std::size_t{57} * 4096;

// The image text of the JPEG file at `path`, which holds `size` bytes: the file's own bytes, as "Buscar
// Imagem" stores them, but without holding the whole file besides its text. Its header is read as the
// details page reads it, from the first piece when that holds it all and from the whole file otherwise.
std::string jpegText(const std::filesystem::path& path, std::uintmax_t size) {
    const images::OpenedFile opened = images::openRegularFile(path);
    if (!opened.stream)
        throw std::runtime_error("o arquivo sumiu ou não pode mais ser lido: " + opened.error);
    std::FILE* const stream = opened.stream.get();
    std::string text;
    text.reserve(images::encodedLength(size));
    std::vector<std::uint8_t> piece(jpegPiece);
    bool headerRead = false;
    std::size_t count = 0;
    while ((count = std::fread(piece.data(), 1, piece.size(), stream)) > 0) {
        piece.resize(count);
        if (!headerRead) {
            try {
                images::JpegPicture header(std::make_shared<const std::vector<std::uint8_t>>(piece));
            } catch (const images::ImageError&) {
                if (count < jpegPiece)
                    throw;
                images::loadPictureFile(path, images::PictureKind::Jpeg);
            }
            headerRead = true;
        }
        text += images::EncodeBase64(piece);
        piece.resize(jpegPiece);
    }
    if (std::ferror(stream))
        throw std::system_error(errno, std::generic_category(), "o arquivo não pôde ser lido até o fim");
    return text;
}

} // namespace

std::string digestOf(std::string_view text) {
    // OpenSSL's SHA-256 uses the processor's SHA instructions where it has them: several times the speed of a
    // portable one, which matters at 1.4 MB of text for every megabyte of photos.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível");
    static constexpr std::string_view hexDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{2} * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0xF];
    }
    return hex;
}

std::uint64_t encodingMemory(const ScanEntry& file) {
    if (file.kind == FileKind::Convertible)
        return std::numeric_limits<std::uint64_t>::max();
    return images::encodedLength(file.size) + std::min<std::uint64_t>(file.size, jpegPiece);
}

std::string tooLargeText(std::uint64_t fileSize, std::uint64_t packetLimit) {
    return "o arquivo tem " + std::to_string(fileSize) + " bytes, que em texto ocupam " +
           std::to_string(images::encodedLength(fileSize)) + " bytes, e o servidor aceita no máximo " +
           std::to_string(packetLimit) + " bytes (max_allowed_packet)";
}

EncodedPicture encodePictureFile(const ScanEntry& file, std::uint64_t packetLimit) {
    EncodedPicture encoded;
    const SniffResult sniff = sniffPicture(file.path);
    if (sniff.kind == FileKind::Unreadable) {
        encoded.error = "o arquivo sumiu ou não pode mais ser lido: " + sniff.systemMessage;
        return encoded;
    }
    if (sniff.kind != file.kind || sniff.format != file.format) {
        encoded.error =
            "o arquivo mudou desde a prévia: " + std::string(images::fileFormatName(sniff.format));
        return encoded;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file.path, error);
    if (error) {
        encoded.error = "o arquivo sumiu ou não pode mais ser lido: " + error.message();
        return encoded;
    }
    if (sniff.kind != FileKind::Convertible && images::encodedLength(size) > packetLimit) {
        encoded.error = tooLargeText(size, packetLimit);
        return encoded;
    }
    try {
        switch (sniff.kind) {
        case FileKind::Jpeg:
            encoded.text = jpegText(file.path, size);
            break;
        case FileKind::Bmp:
            encoded.text =
                images::Base64FromGraphic(images::loadPictureFile(file.path, images::PictureKind::Bitmap));
            break;
        default: {
            const images::Picture converted = images::loadPictureForStoring(file.path);
            const std::uint64_t convertedSize = converted.jpeg()->bytes().size();
            if (images::encodedLength(convertedSize) > packetLimit) {
                encoded.error = "convertida para JPEG, " + tooLargeText(convertedSize, packetLimit);
                return encoded;
            }
            encoded.text = images::Base64FromGraphic(converted);
        }
        }
    } catch (const std::exception& failure) {
        encoded.error = failure.what();
        return encoded;
    }
    encoded.digest = digestOf(encoded.text);
    return encoded;
}

} // namespace quelmora::import
