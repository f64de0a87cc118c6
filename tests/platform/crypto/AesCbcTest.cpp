/*
 * Checks AES-256 in CBC mode with padding against a published vector, by round trips, with
 * malformed input and from several threads at once. FromHex turns the vector's text into bytes,
 * and Xor builds the IVs that force a chosen plain block. Encrypt and Decrypt return an optional
 * that is empty on refusal, while DecryptInPlace returns a bool and replaces the buffer's content.
 * KEY and IV serve where the exact bytes do not matter; the NIST constants serve where the result
 * must be known beforehand.
 */
#include "platform/crypto/AesCbc.h"

#include "platform/crypto/Base64.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tp {
namespace {

// Reads two digits per byte, so "603d" gives 0x60 0x3d. The bound i + 1 drops an odd last digit.
std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

// The result has the length of a, and b must be at least as long, because it is indexed without a
// check.
std::string Xor(std::string a, std::string_view b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return a;
}

// NIST SP 800-38A, F.2.5 CBC-AES256.Encrypt.
const std::string NIST_KEY = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const std::string NIST_IV = FromHex("000102030405060708090a0b0c0d0e0f");
const std::string NIST_PLAIN = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const std::string NIST_CIPHER = FromHex(
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");

// The 32 characters are the key bytes themselves; read as hex they would make only 16.
const std::string KEY = "0123456789abcdef0123456789abcdef";
const std::string IV = "fedcba9876543210";

TEST(AesCbcTest, MatchesNistVectorAndAddsAFullPaddingBlock) {
    const auto cipher = AesCbc::Encrypt(NIST_KEY, NIST_IV, NIST_PLAIN);
    ASSERT_TRUE(cipher.has_value());
    // The 64 input bytes are already whole blocks, and padding still adds one more, giving 80. The
    // published vector has no padding, so only the first 64 bytes are compared with it.
    ASSERT_EQ(cipher->size(), NIST_PLAIN.size() + 16);
    EXPECT_EQ(cipher->substr(0, NIST_CIPHER.size()), NIST_CIPHER);
    EXPECT_EQ(AesCbc::Decrypt(NIST_KEY, NIST_IV, *cipher), NIST_PLAIN);
}

TEST(AesCbcTest, SixteenBytePayloadGivesTwoBlocksAnd44Base64Characters) {
    // The payload is exactly 16 bytes, so padding adds a second block. Base64 turns each started
    // group of 3 bytes into 4 characters: 32 bytes make 11 groups, hence 44.
    const auto cipher = AesCbc::Encrypt(KEY, IV, R"({"playerId":"7"})");
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(cipher->size(), 32u);
    EXPECT_EQ(Base64::Encode(*cipher).size(), 44u);
    // Empty text becomes one block of pure padding; 15 bytes leave room for a single padding byte
    // and also fit in one block.
    EXPECT_EQ(AesCbc::Encrypt(KEY, IV, "")->size(), 16u);
    EXPECT_EQ(AesCbc::Encrypt(KEY, IV, "123456789012345")->size(), 16u);
}

TEST(AesCbcTest, RoundTripsDevanagariUtf8) {
    // Devanagari letters take three bytes each in UTF-8, so any mix-up of characters and bytes
    // would damage the text.
    const std::string text = R"({"name":"नमस्ते दुनिया","chips":"१०००"})";
    const auto cipher = AesCbc::Encrypt(KEY, IV, text);
    ASSERT_TRUE(cipher.has_value());
    const auto decoded = Base64::Decode(Base64::Encode(*cipher));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(AesCbc::Decrypt(KEY, IV, *decoded), text);
}

TEST(AesCbcTest, RefusesWrongKeyAndIvSizes) {
    const std::string block(16, 'x');
    // Sixteen bytes would be a valid AES-128 key, yet it is refused: only 32 bytes are accepted.
    for (const std::string& key : {std::string(), std::string(16, 'k'), std::string(31, 'k'), std::string(33, 'k')}) {
        EXPECT_FALSE(AesCbc::Encrypt(key, IV, "text").has_value()) << key.size();
        EXPECT_FALSE(AesCbc::Decrypt(key, IV, block).has_value()) << key.size();
    }
    for (const std::string& iv : {std::string(), std::string(15, 'i'), std::string(17, 'i'), std::string(32, 'i')}) {
        EXPECT_FALSE(AesCbc::Encrypt(KEY, iv, "text").has_value()) << iv.size();
        EXPECT_FALSE(AesCbc::Decrypt(KEY, iv, block).has_value()) << iv.size();
    }
}

TEST(AesCbcTest, RefusesCiphertextThatIsNotWholeBlocks) {
    const auto cipher = AesCbc::Encrypt(KEY, IV, "some payload");
    ASSERT_TRUE(cipher.has_value());
    // Zero is in the list because padding gives even empty text one block, so an empty ciphertext
    // cannot be genuine.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{17}, std::size_t{31}}) {
        // The 12-byte payload encrypts to 16 bytes; doubling it provides enough for the lengths 17
        // and 31.
        const std::string input = (*cipher + *cipher).substr(0, length);
        EXPECT_FALSE(AesCbc::Decrypt(KEY, IV, input).has_value()) << length;
    }
}

// With the one-block NIST ciphertext C1 the block decrypts to D = P1 ^ IV, so an IV of D ^ wanted makes the
// plain block exactly `wanted`: that lets each padding case be chosen byte by byte.
TEST(AesCbcTest, ChecksEveryPaddingByte) {
    const std::string c1 = NIST_CIPHER.substr(0, 16);
    // CBC encrypts P1 ^ IV, so this is what the bare cipher returns for C1 before the IV is
    // applied.
    const std::string decryptedBlock = Xor(NIST_PLAIN.substr(0, 16), NIST_IV);
    struct Case {
        std::string plainBlock;
        std::optional<std::string> expected;
    };
    // The last byte gives the padding length, and that many bytes at the end must all equal it.
    // The first three cases are valid; a full block of 0x10 yields an empty string, which is not
    // the same as a refusal. 0x00 and 0x11 lie outside 1 to 16. In the last three the final byte
    // is in range, but an earlier padding byte differs.
    const Case cases[] = {
        {std::string(15, 'a') + '\x01', std::string(15, 'a')},
        {std::string(14, 'a') + "\x02\x02", std::string(14, 'a')},
        {std::string(16, '\x10'), std::string()},
        {std::string(15, 'a') + '\x00', std::nullopt},
        {std::string(15, 'a') + '\x11', std::nullopt},
        {std::string(14, 'a') + "\x03\x02", std::nullopt},
        {std::string(13, 'a') + "\x03\x01\x03", std::nullopt},
        {std::string(15, 'a') + '\x10', std::nullopt},
    };
    for (const auto& testCase : cases) {
        // For the first case the last byte of D is 0x2a ^ 0x0f = 0x25; the IV byte becomes 0x25 ^
        // 0x01 = 0x24, and decryption gives 0x25 ^ 0x24 = 0x01.
        const std::string iv = Xor(decryptedBlock, testCase.plainBlock);
        EXPECT_EQ(AesCbc::Decrypt(NIST_KEY, iv, c1), testCase.expected)
            << static_cast<int>(static_cast<unsigned char>(testCase.plainBlock.back()));
    }
    // The NIST ciphertext itself ends in the plain byte 0x10 with other bytes before it: not valid padding.
    EXPECT_FALSE(AesCbc::Decrypt(NIST_KEY, NIST_IV, NIST_CIPHER).has_value());
}

// The cipher keeps its key set up between calls: nothing of one call (key, IV, direction, a failure, a partly
// read block) may show in the next.
TEST(AesCbcTest, EachCallStandsAloneWhateverCameBefore) {
    const std::string other = "abcdefghijklmnopqrstuvwxyz012345";
    const std::string text = R"({"responseMessage":"play_chaal","response":[]})";
    const auto mine = AesCbc::Encrypt(KEY, IV, text);
    // Same IV and text as above, so the two results can differ only through the key.
    const auto theirs = AesCbc::Encrypt(other, IV, text);
    ASSERT_TRUE(mine && theirs);
    EXPECT_NE(*mine, *theirs);
    EXPECT_EQ(AesCbc::Encrypt(NIST_KEY, NIST_IV, NIST_PLAIN)->substr(0, NIST_CIPHER.size()), NIST_CIPHER);
    // Two other keys were used in between, and the bytes must still equal the first result.
    EXPECT_EQ(AesCbc::Encrypt(KEY, IV, text), mine);
    EXPECT_EQ(AesCbc::Decrypt(other, IV, *theirs), text);
    EXPECT_FALSE(AesCbc::Decrypt(KEY, IV, *theirs).has_value());  // wrong key: bad padding
    // Seventeen bytes leave a block unfinished; the full decryption on the next line must not
    // notice it.
    EXPECT_FALSE(AesCbc::Decrypt(KEY, IV, mine->substr(0, 17)).has_value());
    EXPECT_EQ(AesCbc::Decrypt(KEY, IV, *mine), text);
    // Each plain block is combined with the cipher block before it, and only the first with the
    // IV. A wrong IV therefore spoils 16 bytes and leaves the padding in the last block valid.
    EXPECT_EQ(AesCbc::Decrypt(KEY, NIST_IV, *mine)->substr(16), text.substr(16));  // only the first block differs

    // Works on a copy because mine is needed again. The buffer also shrinks, from 48 bytes of
    // ciphertext to the 46 of the text.
    std::string inPlace = *mine;
    ASSERT_TRUE(AesCbc::DecryptInPlace(KEY, IV, inPlace));
    EXPECT_EQ(inPlace, text);
    std::string broken = theirs->substr(0, 31);
    EXPECT_FALSE(AesCbc::DecryptInPlace(KEY, IV, broken));
    std::string wrongKey = std::string(KEY.substr(0, 31));
    std::string unchanged = *mine;
    EXPECT_FALSE(AesCbc::DecryptInPlace(wrongKey, IV, unchanged));
}

// Server threads encrypt and decrypt at the same time, with different keys.
TEST(AesCbcTest, ThreadsDoNotShareCipherState) {
    const std::vector<std::string> keys = {KEY, "abcdefghijklmnopqrstuvwxyz012345", NIST_KEY, std::string(32, 'k')};
    // One counter per thread, sized before the threads start: each thread writes only its own
    // element, so no lock is needed.
    std::vector<int> failures(keys.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < keys.size(); ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string text = "message " + std::to_string(i) + " of thread " + std::to_string(t);
                const auto sealed = AesCbc::Encrypt(keys[t], IV, text);
                // The test for an empty result comes first, so *sealed is read only when there is
                // a value.
                if (!sealed || AesCbc::Decrypt(keys[t], IV, *sealed) != text) ++failures[t];
            }
        });
    }
    // The counters may be read only after the join, when no thread can still write to them.
    for (auto& thread : threads) thread.join();
    for (std::size_t t = 0; t < keys.size(); ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
}  // namespace tp
