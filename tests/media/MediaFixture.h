#pragma once

#include "core/URL.h"
#include "media/MediaServices.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpTestServer.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/SettingsStore.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tp::test {

// A PNG header of the given size (signature and IHDR chunk; enough for the decoder, not for drawing).
inline std::string MakePng(std::uint32_t width, std::uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((v >> shift) & 0xFF));
    };
    be32(13);
    png += "IHDR";
    be32(width);
    be32(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    be32(0);  // CRC, unchecked
    png += std::string("\x00\x00\x00\x00IEND\xae\x42\x60\x82", 12);
    return png;
}

// A JPEG start (JFIF, or EXIF when asked) followed by a baseline frame header of the given size.
inline std::string MakeJpeg(std::uint32_t width, std::uint32_t height, bool exif = false) {
    std::string jpeg("\xFF\xD8", 2);
    if (exif) {
        jpeg += std::string("\xFF\xE1\x00\x08" "Exif\x00\x00", 10);
    } else {
        jpeg += std::string("\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 18);
    }
    jpeg += std::string("\xFF\xC0\x00\x11\x08", 5);
    jpeg.push_back(static_cast<char>(height >> 8));
    jpeg.push_back(static_cast<char>(height & 0xFF));
    jpeg.push_back(static_cast<char>(width >> 8));
    jpeg.push_back(static_cast<char>(width & 0xFF));
    jpeg += std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xFF\xD9", 12);
    return jpeg;
}

// An engine with a picture cache in a fresh folder, an in-memory settings store, the session's server addresses
// and an HTTPS client that trusts a local test server serving `files` by path (404 for the rest).
class MediaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tp-media-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "data");
        folder = std::make_unique<DataFolder>(root / "data");
        settings = SettingsStore::Open(":memory:");
        const std::string caFile = (root / "ca.pem").string();
        ASSERT_TRUE(TestCertificates::WriteFile(caFile, ca.CaCertificatePem()));
        server = std::make_unique<HttpTestServer>(ca.IssueForLocalhost(), [this](const HttpTestServer::Request& r) {
            std::lock_guard lock(filesMutex);
            HttpTestServer::Reply reply;
            auto it = files.find(r.target);
            if (it == files.end()) {
                reply.status = 404;
                reply.body = "missing";
            } else {
                reply.body = it->second;
            }
            return reply;
        });
        HttpClient::Options options;
        options.caFile = caFile;
        http = std::make_unique<HttpClient>(engine.Queue(), options);
        Node* urlNode = engine.CreateNode("URL");
        urlNode->AddComponent<URL>("https://127.0.0.1", std::to_string(server->Port()),
                                   server->Url("/brisk-images/"));
        services.http = http.get();
        services.dataFolder = folder.get();
        services.settings = settings.get();
        services.log = [this](std::string_view line) { log.emplace_back(line); };
    }
    void TearDown() override {
        // Components go first (they cancel their requests through the client), then the client, then the rest.
        while (engine.TopLevelCount() > 0) {
            for (std::size_t i = 0; i < engine.TopLevelCount(); ++i) engine.Destroy(engine.TopLevel(i));
            engine.Step(FRAME);
        }
        http.reset();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void Serve(const std::string& path, std::string body) {
        std::lock_guard lock(filesMutex);
        files[path] = std::move(body);
    }
    std::vector<std::string> Requested() const {
        std::vector<std::string> targets;
        for (const auto& r : server->Received()) targets.push_back(r.target);
        return targets;
    }
    // Steps frames (with real pauses for the network) until the condition holds; false after 20 real seconds.
    template <class Condition>
    bool PumpUntil(Condition condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            engine.Step(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    std::string Address(const std::string& file) const { return server->Url("/brisk-images/" + file); }

    static constexpr double FRAME = 1.0 / 60.0;

    TestCertificates ca;
    std::filesystem::path root;
    std::unique_ptr<DataFolder> folder;
    std::unique_ptr<SettingsStore> settings;
    std::mutex filesMutex;
    std::map<std::string, std::string> files;
    std::unique_ptr<HttpTestServer> server;
    std::vector<std::string> log;
    Engine engine;
    std::unique_ptr<HttpClient> http;
    MediaServices services;
};

}  // namespace tp::test
