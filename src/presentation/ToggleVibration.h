#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "presentation/PresentationServices.h"

namespace tp {

class Image;

// The settings button of the "Vibration" switch: like ToggleSounds, and switching on vibrates once directly.
class ToggleVibration : public Component {
public:
    ToggleVibration(PresentationServices services, std::string vibrationOn, std::string vibrationOff,
                    Image* vibrationButtonImage)
        : services_(std::move(services)), vibrationOn_(std::move(vibrationOn)), vibrationOff_(std::move(vibrationOff)),
          vibrationButtonImage_(vibrationButtonImage) {}

    void ToggleVibrations();

    std::string_view TypeName() const override { return "ToggleVibration"; }

protected:
    void OnEnable() override;

private:
    PresentationServices services_;
    std::string vibrationOn_;
    std::string vibrationOff_;
    Image* vibrationButtonImage_;
};

}  // namespace tp
