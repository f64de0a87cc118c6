#pragma once

#include "platform/services/DeviceIdService.h"

namespace tp {

class DataFolder;

// The desktop's installation id: 32 lower-case hex digits from the system's CSPRNG, made on first use and kept
// in the data folder, so it stays the same across runs until the folder is wiped.
class StoredDeviceIdService : public DeviceIdService {
public:
    static constexpr const char* FILE_NAME = "device-id";

    explicit StoredDeviceIdService(DataFolder& folder) : folder_(folder) {}
    std::string DeviceUniqueIdentifier() override;

    // 16 random bytes as hex; empty if the system has no randomness to give.
    static std::string NewIdentifier();
    static bool IsValidIdentifier(const std::string& text);

private:
    DataFolder& folder_;
    std::string cached_;
};

}  // namespace tp
