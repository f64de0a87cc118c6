#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tp {

class Engine;

// Scenes by name. A builder creates the scene's nodes (Engine::CreateNode); their Awake and OnEnable run after the
// builder returns, their Start in the next frame. LoadScene takes effect at the frame's scene-change point: every
// top-level node not marked DontDestroyOnLoad is destroyed, then the builder runs, then the observers hear the name.
class SceneManager {
public:
    using Builder = std::function<void(Engine&)>;
    using Observer = std::function<void(const std::string& sceneName)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void RegisterScene(std::string name, Builder builder);
    bool HasScene(std::string_view name) const;
    // An unknown name is logged and ignored. A later call in the same frame wins.
    void LoadScene(std::string name);
    const std::string& ActiveSceneName() const { return active_; }
    bool IsLoadPending() const { return !pending_.empty(); }
    const std::string& PendingSceneName() const { return pending_; }

    // Observers of a completed scene change; returns an id for RemoveObserver.
    int AddObserver(Observer observer);
    void RemoveObserver(int id);

    // Runs a pending scene change now (the engine calls this at its scene-change point).
    void ApplyPending();

private:
    Engine& engine_;
    std::map<std::string, Builder, std::less<>> builders_;
    std::string active_;
    std::string pending_;
    std::vector<std::pair<int, Observer>> observers_;
    int nextObserverId_ = 1;
};

}  // namespace tp
