/*
 * Keeps scene builders by name and carries out scene changes in two steps: LoadScene only records
 * a known name, and ApplyPending later removes the old scene, builds the new one and informs the
 * observers.
 */
#include "platform/engine/SceneManager.h"

#include "platform/engine/Engine.h"

namespace tp {

void SceneManager::RegisterScene(std::string name, Builder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

void SceneManager::LoadScene(std::string name) {
    if (!HasScene(name)) {
        engine_.ReportError("LoadScene: no scene named " + name);
        return;
    }
    pending_ = std::move(name);
}

int SceneManager::AddObserver(Observer observer) {
    const int id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void SceneManager::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const auto& p) { return p.first == id; });
}

void SceneManager::ApplyPending() {
    if (pending_.empty()) return;
    std::string name = std::move(pending_);
    // Cleared before the builder and observers run, so a LoadScene made by one of them stays
    // pending for the next ApplyPending.
    pending_.clear();
    engine_.DestroyScene();
    active_ = name;
    auto it = builders_.find(name);
    if (it != builders_.end()) {
        Builder builder = it->second;  // a builder may register scenes
        Engine::BuildScope scope(engine_);
        engine_.Guard("scene builder", [&] { builder(engine_); });
    }
    // Works on a copy, since an observer may add or remove observers; one removed meanwhile still
    // hears this change.
    auto observers = observers_;
    for (auto& entry : observers)
        engine_.Guard("scene observer", [&] { entry.second(name); });
}

}  // namespace tp
