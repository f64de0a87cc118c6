/*
 * Builds a two-level certificate chain with OpenSSL and keeps just its PEM text. The constructor
 * does all the work in order: a CA key, a CA certificate signed with that key, then a second key
 * whose certificate the CA key signs as well. Both certificates take the same path: NewCertificate
 * fills the plain fields, AddExtension adds the v3 parts, X509_sign seals the result and a memory
 * BIO turns it into text. No OpenSSL object outlives the constructor, so afterwards there are
 * three strings to read or to write out as files.
 */
#pragma once

// A throw-away CA and a server certificate for localhost, 127.0.0.1 and ::1 made at test time, as PEM text, for the
// Socket.IO tests, the interop tests and the benchmark. Header-only so each of those can include it.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace tp::test {

class SocketIoTestTls {
public:
    SocketIoTestTls() {
        auto caKey = NewKey();
        auto ca = NewCertificate(caKey.get(), "Socket.IO Test CA", nullptr, 1);
        AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        // Signing comes after the extensions because the signature covers them; one added later
        // would make verification fail.
        X509_sign(ca.get(), caKey.get(), EVP_sha256());
        caPem_ = CertificatePem(ca.get());

        auto key = NewKey();
        auto server = NewCertificate(key.get(), "localhost", ca.get(), 2);
        AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
        AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
        // The signer is caKey, not the server's own key: that ties this certificate to the CA, so
        // a client that trusts ca.pem can verify it.
        X509_sign(server.get(), caKey.get(), EVP_sha256());
        certificatePem_ = CertificatePem(server.get());
        privateKeyPem_ = KeyPem(key.get());
    }

    const std::string& CaPem() const { return caPem_; }
    const std::string& CertificatePem() const { return certificatePem_; }
    const std::string& PrivateKeyPem() const { return privateKeyPem_; }

    // Writes ca.pem, cert.pem and key.pem into a fresh folder of this process (tests run in parallel processes).
    std::filesystem::path WriteFiles(const std::string& folderName) const {
        auto folder = std::filesystem::temp_directory_path() / (folderName + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        Write(folder / "ca.pem", caPem_);
        Write(folder / "cert.pem", certificatePem_);
        Write(folder / "key.pem", privateKeyPem_);
        return folder;
    }

private:
    using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

    static KeyPtr NewKey() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_EC, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        EVP_PKEY_keygen_init(ctx.get());
        EVP_PKEY_CTX_set_ec_paramgen_curve_nid(ctx.get(), NID_X9_62_prime256v1);
        EVP_PKEY_keygen(ctx.get(), &key);
        return KeyPtr(key, &EVP_PKEY_free);
    }

    static CertPtr NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, long serial) {
        CertPtr cert(X509_new(), &X509_free);
        // The version field counts from zero, so 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
        // The start lies an hour in the past, so a peer whose clock runs a little behind still
        // finds the certificate valid.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 30L * 24 * 3600);
        X509_set_pubkey(cert.get(), key);
        auto* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1,
                                   -1, 0);
        // Without an issuer the certificate names itself as its issuer, as a root does.
        X509_set_issuer_name(cert.get(), issuer ? X509_get_subject_name(issuer) : name);
        return cert;
    }

    static void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        if (auto* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
            // X509_add_ext stores a copy, so the extension made here still has to be freed.
            X509_add_ext(cert, ext, -1);
            X509_EXTENSION_free(ext);
        }
    }

    static std::string FromBio(BIO* bio) {
        char* data = nullptr;
        auto size = BIO_get_mem_data(bio, &data);
        std::string text(data, static_cast<std::size_t>(size));
        // The text is copied first because data points into the BIO's own buffer, which goes away
        // here. The caller must not touch the BIO again.
        BIO_free(bio);
        return text;
    }

    static std::string CertificatePem(X509* cert) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        return FromBio(bio);
    }

    static std::string KeyPem(EVP_PKEY* key) {
        BIO* bio = BIO_new(BIO_s_mem());
        // With no cipher and no password the key is written unencrypted, so it loads without a
        // prompt.
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        return FromBio(bio);
    }

    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string caPem_;
    std::string certificatePem_;
    std::string privateKeyPem_;
};

}  // namespace tp::test
