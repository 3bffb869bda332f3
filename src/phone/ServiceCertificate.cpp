/*
 * Keeps a self-signed certificate and its key on disk and builds the TLS context that serves with
 * them. serviceCertificateIn() tests the stored pair by loading it through contextFor(), and has
 * makeCertificate() replace both files when that fails. serverTlsContext() then loads the same
 * files for the server, so it is called with what serviceCertificateIn() returned. The deleters
 * below let unique_ptr own the OpenSSL objects, which are freed also when a step throws.
 */
#include "phone/ServiceCertificate.h"

#include <QStandardPaths>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace quelmora::phone {
namespace {

// Leap days are not counted: 1825 days, or 157,680,000 seconds, which fits even a 32-bit long.
constexpr long validDays = 5L * 365;
constexpr const char* commonName = "Quelmora";

struct FreeKey {
    void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct FreeCertificate {
    void operator()(X509* certificate) const noexcept { X509_free(certificate); }
};
struct FreeMemory {
    void operator()(BIO* memory) const noexcept { BIO_free(memory); }
};
struct FreeContext {
    void operator()(SSL_CTX* context) const noexcept { SSL_CTX_free(context); }
};

// OpenSSL queues its errors per thread. The queue is emptied here so that a later TLS call on this
// thread does not report what failed now.
std::runtime_error certificateError(const std::string& what) {
    ERR_clear_error();
    return std::runtime_error("Não foi possível preparar o certificado do HTTPS: " + what);
}

// `write` must return 1 on success, as the PEM_write_bio functions do.
std::string pemOf(const std::function<int(BIO*)>& write) {
    const std::unique_ptr<BIO, FreeMemory> memory(BIO_new(BIO_s_mem()));
    if (!memory || write(memory.get()) != 1)
        throw certificateError("falta memória");
    char* data = nullptr;
    const long size = BIO_get_mem_data(memory.get(), &data);
    // `data` points into the BIO's own memory, so the text is copied before `memory` frees it.
    return std::string(data, static_cast<std::size_t>(size));
}

// Writes `text` to `path` through a new file of mode `mode` beside it, renamed over it once complete, so that
// a reader never sees half of it and a key is never readable by others, not even for a moment.
void writeFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    // Being in the same folder keeps both names on one file system, where rename() replaces the
    // old file in one step.
    const std::filesystem::path partial = path.string() + ".novo";
    // A file left by an interrupted run would make the O_EXCL below fail.
    std::filesystem::remove(partial);
    const int file = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (file < 0)
        throw certificateError("não foi possível escrever " + partial.string());
    // A short write counts as a failure. fchmod() is needed because open() applies the umask: 0644
    // under umask 077 would come out as 0600. fsync() comes before the rename, so that the final
    // name is not given to contents still waiting to reach the disk.
    const bool written = ::write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         fchmod(file, mode) == 0 && fsync(file) == 0;
    close(file);
    if (!written || std::rename(partial.c_str(), path.c_str()) != 0)
        throw certificateError("não foi possível escrever " + path.string());
}

void makeCertificate(const CertificateFiles& files) {
    const std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_EC_gen("P-256"));
    const std::unique_ptr<X509, FreeCertificate> certificate(X509_new());
    if (!key || !certificate)
        throw certificateError("o gerador de chaves falhou");
    std::array<unsigned char, 16> serial{};
    if (RAND_bytes(serial.data(), static_cast<int>(serial.size())) != 1)
        throw certificateError("o sistema não deu números aleatórios");
    serial[0] &= 0x7f; // a positive number
    // This one is a plain pointer: it must be freed below before `made` is looked at, so that both
    // outcomes release it. BN_free() accepts null.
    BIGNUM* serialNumber = BN_bin2bn(serial.data(), static_cast<int>(serial.size()), nullptr);
    // The chain stops at the first step that fails. The subject is filled in before it is copied
    // as the issuer, which is what makes the certificate self-signed, and the signature comes last
    // because it covers every field set before it.
    const bool made =
        serialNumber && BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(certificate.get())) &&
        X509_set_version(certificate.get(), X509_VERSION_3) == 1 &&
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) &&
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), validDays * 24 * 60 * 60) &&
        X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1 &&
        X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get())) == 1 &&
        X509_set_pubkey(certificate.get(), key.get()) == 1 &&
        X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
    BN_free(serialNumber);
    if (!made)
        throw certificateError("a assinatura falhou");
    // The key goes first. If writing the certificate then fails, an older certificate does not
    // match the new key, contextFor() refuses the pair and the next serviceCertificateIn() makes
    // both again.
    writeFile(files.key, pemOf([&](BIO* out) {
                  return PEM_write_bio_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
              }),
              S_IRUSR | S_IWUSR);
    writeFile(files.certificate, pemOf([&](BIO* out) { return PEM_write_bio_X509(out, certificate.get()); }),
              S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
}

// Gives null instead of throwing, since the callers differ: one makes new files, the other reports
// the failure. The certificate is loaded before the key so that the two can be checked against
// each other.
std::unique_ptr<SSL_CTX, FreeContext> contextFor(const CertificateFiles& files) {
    std::unique_ptr<SSL_CTX, FreeContext> context(SSL_CTX_new(TLS_server_method()));
    const bool loaded =
        context && SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) == 1 &&
        SSL_CTX_use_certificate_chain_file(context.get(), files.certificate.c_str()) == 1 &&
        SSL_CTX_use_PrivateKey_file(context.get(), files.key.c_str(), SSL_FILETYPE_PEM) == 1 &&
        SSL_CTX_check_private_key(context.get()) == 1;
    // Files that are not there yet are an ordinary case on first use, and their errors must not
    // stay queued.
    ERR_clear_error();
    return loaded ? std::move(context) : nullptr;
}

} // namespace

std::filesystem::path usualCertificateFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
}

CertificateFiles serviceCertificateIn(const std::filesystem::path& folder) {
    // The calls taking `error` do not throw; a folder that could not be made is caught by the
    // is_directory() test below. Only a folder made here has its permissions set, an existing one
    // keeps its own.
    std::error_code error;
    if (!std::filesystem::exists(folder, error)) {
        std::filesystem::create_directories(folder, error);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    }
    if (!std::filesystem::is_directory(folder, error))
        throw certificateError("não foi possível criar a pasta " + folder.string());
    CertificateFiles files{folder / "celulares-https.crt", folder / "celulares-https.key"};
    // The context is only a test here and is freed at once.
    if (!contextFor(files))
        makeCertificate(files);
    return files;
}

std::shared_ptr<ssl_ctx_st> serverTlsContext(const CertificateFiles& files) {
    auto context = contextFor(files);
    if (!context)
        throw certificateError("o certificado " + files.certificate.string() + " não pôde ser lido");
    // The deleter travels with the pointer, so callers need only the forward declaration of
    // ssl_ctx_st.
    return {context.release(), FreeContext{}};
}

} // namespace quelmora::phone
