/*
 * Creates a self-signed local authority and a localhost server certificate signed by it, using
 * OpenSSL. Both paths make a key, fill in an unsigned certificate, set the issuer, add extensions
 * and sign last, since the signature covers all that came before. The key and certificate are then
 * written as separate PEM files. MakeServer reads the authority back from disk, so MakeAuthority
 * must have written its files first.
 */
#include "server/app/CertificateMaker.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace tp::server {
namespace {

// One deleter serves the OpenSSL handles and the C file, so early returns release whatever was
// already made.
struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(FILE* p) const { std::fclose(p); }
    void operator()(BIGNUM* p) const { BN_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;
using File = std::unique_ptr<FILE, Free>;

// In seconds, as X509_gmtime_adj expects: the authority's 3650 days come to 315360000.
constexpr long DAY = 24 * 60 * 60;

Key NewKey() { return Key(EVP_EC_gen("P-256")); }

File OpenForWrite(const std::filesystem::path& path, bool secret) {
    // Create with the final mode so a secret is never readable by others, not even for a moment.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
    // A null File tells WritePem that the path could not be opened.
    if (fd < 0) return nullptr;
    // The mode given to open counts only when the file is created; a file that already existed
    // would keep its wider mode without this call.
    if (secret) ::fchmod(fd, 0600);
    // From here the stream owns the descriptor, and closing the File closes it too.
    return File(::fdopen(fd, "w"));
}

// Builds one extension from OpenSSL's configuration syntax, such as "critical,CA:FALSE". For the
// self-signed authority the caller passes the same certificate as subject and issuer.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The key identifier extensions are computed from the certificates in this context, so the
    // public key must be set before they are added.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not the call succeeded.
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns a certificate with serial, dates, public key and subject, but without issuer, extensions
// or signature; the caller adds those.
Cert NewCertificate(EVP_PKEY* key, const char* commonName, long days) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // Version numbers count from zero, so 2 means X.509 v3, which extensions require.
    X509_set_version(cert.get(), 2);
    // A random serial of up to 120 bits fits in the 20 octets X.509 allows, and makes a repeat
    // under the same authority very unlikely.
    std::unique_ptr<BIGNUM, Free> serial(BN_new());
    if (!serial || !BN_rand(serial.get(), 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())))
        return nullptr;
    // Starting a day in the past keeps the certificate valid on a machine whose clock runs
    // somewhat behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -DAY);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * DAY);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Teen Patti local server"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

// Writes the key if one is given, otherwise the certificate. The same choice decides whether the
// file gets the secret mode.
bool WritePem(const std::filesystem::path& path, EVP_PKEY* key, X509* cert, std::string* error) {
    File file = OpenForWrite(path, key != nullptr);
    bool ok = file && (key ? PEM_write_PrivateKey(file.get(), key, nullptr, nullptr, 0, nullptr, nullptr)
                           : PEM_write_X509(file.get(), cert)) == 1;
    if (!ok && error) *error = "cannot write " + path.string();
    return ok;
}

}  // namespace

bool CertificateMaker::MakeAuthority(const std::filesystem::path& caKey, const std::filesystem::path& caCert,
                                     std::string* error) {
    Key key = NewKey();
    Cert cert = key ? NewCertificate(key.get(), "Teen Patti local CA", 3650) : nullptr;
    if (!cert) {
        if (error) *error = "cannot make the CA key";
        return false;
    }
    // The issuer is its own subject, which makes this a root certificate.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    // With pathlen:0 the authority can sign server certificates but no further authorities below
    // it.
    bool ok = AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
              AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") &&
              AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") &&
              X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
    if (!ok) {
        if (error) *error = "cannot sign the CA certificate";
        return false;
    }
    return WritePem(caKey, key.get(), nullptr, error) && WritePem(caCert, nullptr, cert.get(), error);
}

bool CertificateMaker::MakeServer(const std::filesystem::path& caKeyPath, const std::filesystem::path& caCertPath,
                                  const std::filesystem::path& keyPath, const std::filesystem::path& certPath,
                                  std::string* error) {
    File keyFile(std::fopen(caKeyPath.c_str(), "r"));
    File certFile(std::fopen(caCertPath.c_str(), "r"));
    Key caKey(keyFile ? PEM_read_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr) : nullptr);
    Cert caCert(certFile ? PEM_read_X509(certFile.get(), nullptr, nullptr, nullptr) : nullptr);
    // A missing file and an unreadable PEM both end up as a null handle here, so one check covers
    // them.
    if (!caKey || !caCert) {
        if (error) *error = "cannot read the CA from " + caKeyPath.string() + " and " + caCertPath.string();
        return false;
    }
    Key key = NewKey();
    Cert cert = key ? NewCertificate(key.get(), "localhost", 825) : nullptr;
    if (!cert) {
        if (error) *error = "cannot make the server key";
        return false;
    }
    // Must equal the authority's subject exactly, or clients cannot build the chain from this
    // certificate to its root.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(caCert.get()));
    // Clients match the host they dial against the alternative names, so a new address has to be
    // added there. The authority key identifier is copied from the CA's subject key identifier,
    // which MakeAuthority adds. Signing uses caKey, not the new key.
    bool ok = AddExtension(cert.get(), caCert.get(), NID_basic_constraints, "critical,CA:FALSE") &&
              AddExtension(cert.get(), caCert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
              AddExtension(cert.get(), caCert.get(), NID_ext_key_usage, "serverAuth") &&
              AddExtension(cert.get(), caCert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1") &&
              AddExtension(cert.get(), caCert.get(), NID_subject_key_identifier, "hash") &&
              AddExtension(cert.get(), caCert.get(), NID_authority_key_identifier, "keyid:always") &&
              X509_sign(cert.get(), caKey.get(), EVP_sha256()) > 0;
    if (!ok) {
        if (error) *error = "cannot sign the server certificate";
        return false;
    }
    return WritePem(keyPath, key.get(), nullptr, error) && WritePem(certPath, nullptr, cert.get(), error);
}

}  // namespace tp::server
