/*
 * Passes the event system's back event on to this component's own event, from OnEnable until
 * OnDisable.
 */
#include "platform/ui/BackKeyListener.h"

#include "platform/engine/Engine.h"
#include "platform/ui/EventSystem.h"

namespace tp {

void BackKeyListener::OnEnable() {
    subscription_ = GetEngine().System<EventSystem>().onBack.AddListener([this] { onBack.Invoke(); });
}

void BackKeyListener::OnDisable() {
    if (subscription_ != 0) GetEngine().System<EventSystem>().onBack.RemoveListener(subscription_);
    // Zero marks no subscription, so a repeated OnDisable removes nothing.
    subscription_ = 0;
}

}  // namespace tp
