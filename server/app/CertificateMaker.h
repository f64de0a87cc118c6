#pragma once

#include <filesystem>
#include <string>

namespace tp::server {

// Makes the local certificate authority and a server certificate signed by it (EC P-256, SHA-256), written as PEM
// files; private keys get mode 0600.
class CertificateMaker {
public:
    // caKey/caCert are written.
    static bool MakeAuthority(const std::filesystem::path& caKey, const std::filesystem::path& caCert,
                              std::string* error);
    // A certificate for 127.0.0.1, ::1 and localhost signed by the authority read from caKey/caCert.
    static bool MakeServer(const std::filesystem::path& caKey, const std::filesystem::path& caCert,
                           const std::filesystem::path& key, const std::filesystem::path& cert, std::string* error);
};

}  // namespace tp::server
