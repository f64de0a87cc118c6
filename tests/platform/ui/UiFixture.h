#pragma once

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTestDriver.h"

namespace tp::testing {

// A 1280x720 screen with one canvas.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() : driver(engine) {
        canvas = engine.CreateNode("Canvas");
        canvas->AddComponent<Canvas>();
    }

    // A box with an image, placed by anchor (anchor and pivot alike), position and size.
    Node* Box(Node* parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size) {
        Node* n = engine.CreateNode(name, parent);
        n->AddComponent<RectTransform>()->Place(anchor, position, size);
        n->AddComponent<Image>();
        return n;
    }

    Engine engine;
    UiTestDriver driver;
    Node* canvas = nullptr;
};

}  // namespace tp::testing
