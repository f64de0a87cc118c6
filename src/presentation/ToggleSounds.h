#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "presentation/PresentationServices.h"

namespace tp {

class Image;

// The settings button of the "Sound" switch: its picture shows the stored state whenever it becomes active, and
// a press flips the switch (switching on plays "click", so the player hears it).
class ToggleSounds : public Component {
public:
    ToggleSounds(PresentationServices services, std::string soundOn, std::string soundOff, Image* soundButtonImage)
        : services_(std::move(services)), soundOn_(std::move(soundOn)), soundOff_(std::move(soundOff)),
          soundButtonImage_(soundButtonImage) {}

    void ToggleSound();

    std::string_view TypeName() const override { return "ToggleSounds"; }

protected:
    void OnEnable() override;

private:
    PresentationServices services_;
    std::string soundOn_;
    std::string soundOff_;
    Image* soundButtonImage_;
};

}  // namespace tp
