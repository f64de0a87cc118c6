#pragma once

namespace tp {

// What the session needs of the loading overlay companion (LoadingCanvas implements it): shown exactly when
// isActive is true and tip is false.
class LoadingOverlay {
public:
    virtual ~LoadingOverlay() = default;
    virtual void LoadingState(bool isActive, bool tip) = 0;
};

}  // namespace tp
