/*
 * Takes one component from creation to destruction in four frames and compares the joined log with
 * one string, which fixes the order of hooks, timed calls and coroutine steps within a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace tp {
namespace {

struct Rec : CloneableComponent<Rec> {
    std::vector<std::string>* log = nullptr;
    void Awake() override { log->push_back("Awake"); }
    void OnEnable() override { log->push_back("OnEnable"); }
    void Start() override { log->push_back("Start"); }
    void Update() override { log->push_back("Update"); }
    void LateUpdate() override { log->push_back("LateUpdate"); }
    void OnDisable() override { log->push_back("OnDisable"); }
    void OnDestroy() override { log->push_back("OnDestroy"); }
    Routine Co() {
        log->push_back("co0");
        co_await WaitForSeconds(0);
        log->push_back("co1");
        co_await Inner();
        log->push_back("co2");
    }
    Routine Inner() {
        log->push_back("in0");
        co_await NextFrame();
        log->push_back("in1");
    }
};

TEST(EngineSmoke, StepsAFrame) {
    std::vector<std::string> log;
    {
        Engine engine;
        Node* n = engine.CreateNode("a");
        Rec* r = nullptr;
        {
            // Awake and OnEnable are held back until the scope closes. They write through log,
            // which is null until the line after AddComponent.
            Engine::BuildScope scope(engine);
            r = n->AddComponent<Rec>();
            r->log = &log;
        }
        r->Invoke("x", 0.0, [&] { log.push_back("invoke"); });
        // The coroutine runs up to its first co_await inside this call, so co0 is logged before
        // Start.
        r->StartCoroutine(r->Co());
        engine.Step(0.5);
        engine.Step(0.5);
        engine.Step(0.5);
        EXPECT_DOUBLE_EQ(engine.GetClock().Time(), 1.5);
        n->Destroy();
        engine.Step(0.1);
        EXPECT_EQ(engine.Find("a"), nullptr);
    }
    std::string all;
    for (auto& s : log) all += s + " ";
    // Frame 1 runs from Start to the first LateUpdate, frame 2 resumes Inner and then Co, frame 3
    // has just the two updates, and the last Step destroys without another Update.
    EXPECT_EQ(all,
              "Awake OnEnable co0 Start Update invoke co1 in0 LateUpdate Update in1 co2 LateUpdate Update LateUpdate "
              "OnDisable OnDestroy ");
}

}  // namespace
}  // namespace tp
