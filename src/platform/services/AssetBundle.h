#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/AsyncOperation.h"

namespace tp {

// One object of a bundle: an animated picture, its frames being picture files of the bundle, shown in a box of
// width × height canvas units at framesPerSecond.
struct BundleObject {
    std::string name;
    float width = 0.0f;
    float height = 0.0f;
    float framesPerSecond = 0.0f;
    bool loop = true;
    std::vector<std::string> frames;  // file names inside the bundle, in order
};

// A loaded asset bundle: named objects, the one to show (its main object) and the picture files they use.
// Unload drops the file bytes; objects already taken from the bundle stay valid (they are copies).
class AssetBundle {
public:
    AssetBundle(std::string address, std::string mainObjectName, std::vector<BundleObject> objects,
                std::map<std::string, std::string> files)
        : address_(std::move(address)), mainObjectName_(std::move(mainObjectName)), objects_(std::move(objects)),
          files_(std::move(files)) {}

    const std::string& Address() const { return address_; }
    const std::string& MainObjectName() const { return mainObjectName_; }
    const std::vector<BundleObject>& Objects() const { return objects_; }

    // A copy of the named object; nullopt when absent or once unloaded.
    std::optional<BundleObject> LoadAsset(const std::string& name) const {
        if (unloaded_) return std::nullopt;
        for (const BundleObject& o : objects_)
            if (o.name == name) return o;
        return std::nullopt;
    }
    std::optional<BundleObject> MainObject() const { return LoadAsset(mainObjectName_); }
    // The bytes of a picture file of the bundle; nullopt when absent or once unloaded.
    std::optional<std::string> FileBytes(const std::string& name) const {
        if (unloaded_) return std::nullopt;
        auto it = files_.find(name);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }

    // Frees the bundle's data; with unloadAllLoadedObjects the objects' list goes too.
    void Unload(bool unloadAllLoadedObjects) {
        unloaded_ = true;
        files_.clear();
        if (unloadAllLoadedObjects) objects_.clear();
    }
    bool IsUnloaded() const { return unloaded_; }

private:
    std::string address_;
    std::string mainObjectName_;
    std::vector<BundleObject> objects_;
    std::map<std::string, std::string> files_;
    bool unloaded_ = false;
};

// A running bundle load. Done with a bundle or with an error text; progress 0..1 while it downloads.
class AssetBundleRequest : public AsyncOperation {
public:
    AssetBundleRequest(std::string address, std::uint32_t version) : address_(std::move(address)), version_(version) {}

    bool IsDone() const override { return done_; }
    float Progress() const override {
        if (done_) return 1.0f;
        return progressSource_ ? progressSource_() : progress_;
    }

    const std::string& Address() const { return address_; }
    std::uint32_t Version() const { return version_; }
    // Set once done and successful.
    const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return done_ && bundle_ != nullptr; }

    // The service's side.
    void SetProgress(float progress) { progress_ = progress; }
    void SetProgressSource(std::function<float()> source) { progressSource_ = std::move(source); }
    void Succeed(std::shared_ptr<AssetBundle> bundle) {
        if (done_) return;
        bundle_ = std::move(bundle);
        Finish();
    }
    void Fail(std::string error) {
        if (done_) return;
        error_ = std::move(error);
        Finish();
    }

private:
    void Finish() {
        done_ = true;
        progressSource_ = {};
    }

    std::string address_;
    std::uint32_t version_;
    std::shared_ptr<AssetBundle> bundle_;
    std::string error_;
    std::function<float()> progressSource_;
    float progress_ = 0.0f;
    bool done_ = false;
};

}  // namespace tp
