#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tp::test {

// A throw-away certificate authority made at test time with OpenSSL, and server certificates it issues. All
// keys are ECDSA P-256 and everything is PEM text, ready for curl (CA file), Boost.Asio's ssl::context
// (use_certificate_chain / use_private_key with asio::buffer) or OpenSSL directly.
class TestCertificates {
public:
    struct Issued {
        std::string certificatePem;
        std::string privateKeyPem;
    };

    // A fresh CA with the given common name; every call makes a new key, so two CAs never trust each other.
    explicit TestCertificates(const std::string& commonName = "Test Root CA");
    ~TestCertificates();
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    const std::string& CaCertificatePem() const { return caCertificatePem_; }

    // A server certificate for the given DNS names and IP addresses (subjectAltName), valid from
    // `validFromDays` to `validToDays` counted from now (negative = in the past).
    Issued Issue(const std::vector<std::string>& dnsNames, const std::vector<std::string>& ipAddresses,
                 int validFromDays = -1, int validToDays = 30) const;
    // For "localhost", 127.0.0.1 and ::1 (the loopback addresses tests connect to by number).
    Issued IssueForLocalhost() const;
    // For another host name only ("wrong.example.test"), so a client reaching 127.0.0.1 must refuse it.
    Issued IssueForWrongHost() const;
    // For localhost and 127.0.0.1, expired yesterday.
    Issued IssueExpired() const;

    // Writes text to a file (for a CA file); false on failure.
    static bool WriteFile(const std::filesystem::path& path, const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string caCertificatePem_;
};

}  // namespace tp::test
