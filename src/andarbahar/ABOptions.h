#pragma once

#include "platform/engine/Component.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tp {

class Button;
class CanvasGroup;
class Text;

// The two stake selectors of the Andar Bahar view: each steps through the list of stakes with its minus and plus.
class ABOptions : public Component {
public:
    static inline ABOptions* Inst = nullptr;  // the live selectors

    CanvasGroup* _options = nullptr;
    Text* andar_Txt = nullptr;
    Text* bahar_Txt = nullptr;
    std::array<Button*, 2> andarBtns{};  // minus, plus
    std::array<Button*, 2> baharBtns{};
    std::vector<std::int64_t> AB_Amount_list;  // ascending
    // Told after every press (the driver shows the stakes on the table).
    std::function<void()> onSelectionChanged;

    void OnAndarBtnClick(std::string_view str);
    void OnBaharBtnClick(std::string_view str);
    void OnOptionBtnClick(std::string_view str);
    void ResetOptions();
    // Reads both stakes from the list at their positions, shows them and sets the buttons' states.
    void UpdateOptions();

    std::int64_t AndarAmount() const { return _andaramount; }
    std::int64_t BaharAmount() const { return _baharamount; }
    int AndarIndex() const { return andarIndex; }
    int BaharIndex() const { return baharIndex; }

    std::string_view TypeName() const override { return "ABOptions"; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Step(int& index, std::string_view str);

    std::int64_t _andaramount = 0;
    std::int64_t _baharamount = 0;
    int andarIndex = 0;
    int baharIndex = 0;
};

}  // namespace tp
