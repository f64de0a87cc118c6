#pragma once

#include "platform/engine/Component.h"

#include <cstdint>
#include <string>

namespace tp {

class Text;

// An animated caption on its own label: "Loading", "Loading.", "Loading..", "Loading...", "Loading", every 0.2
// seconds while the label is visible. With "Language" 1 the word is `hindiWord` in the Hindi font (the texts of the
// language file may not be read yet where this caption shows).
class LoadingText : public Component {
public:
    static constexpr double PERIOD = 0.2;

    Text* varText = nullptr;  // looked up when created
    std::int32_t varNum = 0;
    std::string hindiWord = "लोड हो रहा है";  // scene data

    void RepeatText();

    std::string_view TypeName() const override { return "LoadingText"; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tp
