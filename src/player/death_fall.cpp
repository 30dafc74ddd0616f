#include "player/death_fall.h"

#include <algorithm>

#include "platform/core/scene.h"
#include "platform/render/sprite.h"

namespace game {

void DeathFall::OnFrame() {
    if (!Finish || !Fallen) return;
    if (!Finish->ActiveInHierarchy()) {
        Stand();
        return;
    }
    if (!lying_) Fall();
    auto* fallen = Fallen->Get<engine::SpriteRenderer>();
    // Without both renderers Fall leaves lying_ false and is tried again next frame.
    if (!lying_ || !fallen) return;  // nothing to draw him with
    elapsed_ += GetScene().Time().delta;
    const float k = std::clamp(elapsed_ / std::max(FallSeconds, 1e-4f), 0.0f, 1.0f);
    // Halfway through, k = 0.5 gives 0.75, so a 90 degree fall is already at 67.5.
    const float eased = 1.0f - (1.0f - k) * (1.0f - k);  // fast at first, settling on the ground
    Fallen->SetLocalRotation(FallenAngle * eased);
    const engine::Color& to = FallenColor;
    fallen->color = {1.0f + (to.r - 1.0f) * eased, 1.0f + (to.g - 1.0f) * eased, 1.0f + (to.b - 1.0f) * eased,
                     1.0f + (to.a - 1.0f) * eased};
}

void DeathFall::Fall() {
    auto* body = Owner().Get<engine::SpriteRenderer>();
    auto* fallen = Fallen->Get<engine::SpriteRenderer>();
    if (!body || !fallen) return;
    fallen->sprite = body->sprite;  // the frame he was in when he fell
    fallen->flipX = body->flipX;
    fallen->color = engine::Color::White();
    Fallen->SetLocalRotation(0.0f);
    Fallen->SetActive(true);
    body->SetEnabled(false);
    lying_ = true;
    elapsed_ = 0.0f;
}

void DeathFall::Stand() {
    // OnFrame calls this every frame without a finish screen; the check leaves the body's renderer
    // alone unless a fall hid it.
    if (!lying_) return;
    lying_ = false;
    if (auto* body = Owner().Get<engine::SpriteRenderer>()) body->SetEnabled(true);
    if (Fallen) Fallen->SetActive(false);
}

}  // namespace game
