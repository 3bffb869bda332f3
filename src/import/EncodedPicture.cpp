#include "import/EncodedPicture.h"

#include "images/Base64.h"
#include "images/ImageText.h"
#include "images/PictureFile.h"

#include <array>
#include <exception>
#include <openssl/evp.h>
#include <stdexcept>
#include <system_error>

namespace quelmora::import {

std::string digestOf(std::string_view text) {
    // OpenSSL's SHA-256 uses the processor's SHA instructions where it has them: several times the speed of a
    // portable one, which matters at 1.4 MB of text for every megabyte of photos.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponível");
    static constexpr std::string_view hexDigits = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0xF];
    }
    return hex;
}

std::uint64_t encodingMemory(std::uint64_t size) {
    return size + images::encodedLength(size);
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
    if (sniff.kind != FileKind::Jpeg && sniff.kind != FileKind::Bmp) {
        encoded.error = "o arquivo mudou desde a prévia: não é mais JPEG nem BMP";
        return encoded;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file.path, error);
    if (error) {
        encoded.error = "o arquivo sumiu ou não pode mais ser lido: " + error.message();
        return encoded;
    }
    if (images::encodedLength(size) > packetLimit) {
        encoded.error = tooLargeText(size, packetLimit);
        return encoded;
    }
    try {
        const images::PictureKind kind =
            sniff.kind == FileKind::Jpeg ? images::PictureKind::Jpeg : images::PictureKind::Bitmap;
        encoded.text = images::Base64FromGraphic(images::loadPictureFile(file.path, kind));
    } catch (const std::exception& failure) {
        encoded.error = failure.what();
        return encoded;
    }
    encoded.digest = digestOf(encoded.text);
    return encoded;
}

} // namespace quelmora::import
