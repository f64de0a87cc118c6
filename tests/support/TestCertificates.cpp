/*
 * Builds a certificate authority and server certificates in memory with OpenSSL and hands them out
 * as PEM text. The constructor makes a key and a self-signed certificate and keeps both in Impl;
 * Issue makes a new key and certificate on each call, takes the issuer name from the CA and signs
 * with the CA key. Both follow the same order: fill in the fields, add the extensions, sign last,
 * because the signature covers everything set before it. Failed key generation, extensions and
 * signatures end in a runtime_error.
 */
#include "support/TestCertificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <stdexcept>

namespace tp::test {

namespace {

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

EVP_PKEY* NewKey() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    Check(key != nullptr, "key generation");
    return key;
}

std::string ToPem(X509* certificate) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer leads into the BIO's own buffer, so the text is copied before BIO_free.
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

std::string ToPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

void AddExtension(X509* certificate, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid" are computed from these two certificates, so the subject's
    // public key and the issuer's key identifier must be in place before the extensions that use
    // them.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, int validFromDays, int validToDays) {
    X509* certificate = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the version that has extensions.
    X509_set_version(certificate, 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the number has at most 127 bits, so its DER form fits in 16 bytes
    // without a leading zero byte.
    serial[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    BN_free(number);
    // The offset is in seconds from now: -1 day gives -86400.
    X509_gmtime_adj(X509_getm_notBefore(certificate), static_cast<long>(validFromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(certificate), static_cast<long>(validToDays) * 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return certificate;
}

}  // namespace

struct TestCertificates::Impl {
    EVP_PKEY* caKey = nullptr;
    X509* caCertificate = nullptr;
    ~Impl() {
        X509_free(caCertificate);
        EVP_PKEY_free(caKey);
    }
};

TestCertificates::TestCertificates(const std::string& commonName) : impl_(std::make_unique<Impl>()) {
    impl_->caKey = NewKey();
    X509* ca = NewCertificate(impl_->caKey, commonName, -1, 365);
    impl_->caCertificate = ca;
    // Subject and issuer are the same name, and the CA's own key signs below: a self-signed root.
    X509_set_issuer_name(ca, X509_get_subject_name(ca));
    AddExtension(ca, ca, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(ca, ca, NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(ca, ca, NID_subject_key_identifier, "hash");
    Check(X509_sign(ca, impl_->caKey, EVP_sha256()) > 0, "CA signature");
    caCertificatePem_ = ToPem(ca);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
TestCertificates::~TestCertificates() = default;

TestCertificates::Issued TestCertificates::Issue(const std::vector<std::string>& dnsNames,
                                                 const std::vector<std::string>& ipAddresses, int validFromDays,
                                                 int validToDays) const {
    EVP_PKEY* key = NewKey();
    // The first DNS name wins, then the first address, then "server".
    const std::string commonName = dnsNames.empty() ? (ipAddresses.empty() ? "server" : ipAddresses.front()) : dnsNames.front();
    X509* certificate = NewCertificate(key, commonName, validFromDays, validToDays);
    X509_set_issuer_name(certificate, X509_get_subject_name(impl_->caCertificate));
    std::string altNames;
    for (const auto& dns : dnsNames) altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    for (const auto& ip : ipAddresses) altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    AddExtension(certificate, impl_->caCertificate, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate, impl_->caCertificate, NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(certificate, impl_->caCertificate, NID_ext_key_usage, "serverAuth");
    // "always" makes the extension fail, and Check throw, when the CA's key identifier can't be
    // read.
    AddExtension(certificate, impl_->caCertificate, NID_authority_key_identifier, "keyid:always");
    if (!altNames.empty()) AddExtension(certificate, impl_->caCertificate, NID_subject_alt_name, altNames);
    Check(X509_sign(certificate, impl_->caKey, EVP_sha256()) > 0, "signature");
    Issued issued{ToPem(certificate), ToPem(key)};
    X509_free(certificate);
    EVP_PKEY_free(key);
    return issued;
}

TestCertificates::Issued TestCertificates::IssueForLocalhost() const {
    return Issue({"localhost"}, {"127.0.0.1", "::1"});
}

TestCertificates::Issued TestCertificates::IssueForWrongHost() const { return Issue({"wrong.example.test"}, {}); }

// Valid from ten days ago until one day ago, with matching names, so the dates alone are wrong.
TestCertificates::Issued TestCertificates::IssueExpired() const { return Issue({"localhost"}, {"127.0.0.1"}, -10, -1); }

bool TestCertificates::WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace tp::test
