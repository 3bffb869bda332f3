#pragma once

#include <filesystem>
#include <memory>

struct ssl_ctx_st;

namespace quelmora::phone {

// The files of the service's own certificate for HTTPS: self-signed, since no authority vouches for a
// machine on a shop's network; the phone's browser asks once whether to trust it.
struct CertificateFiles {
    std::filesystem::path certificate; // PEM
    std::filesystem::path key;         // PEM, readable by the user alone (mode 0600)
};

// The folder the certificate is kept in: the user's data folder of the program.
std::filesystem::path usualCertificateFolder();

// The certificate in `folder`: made on first use (the folder too, readable by the user alone), and the same
// one afterwards, so that a phone that trusted it once is not asked again. A certificate or key that is
// missing or does not load is made anew. Throws std::runtime_error with the user's text when the folder
// cannot be written.
CertificateFiles serviceCertificateIn(const std::filesystem::path& folder);

// A TLS context that serves with `files` (TLS 1.2 and later). Throws std::runtime_error when they do not
// load.
std::shared_ptr<ssl_ctx_st> serverTlsContext(const CertificateFiles& files);

} // namespace quelmora::phone
