/*
 * Writes the label only when its text differs from the source's; an unbound Source changes
 * nothing.
 */
#include "menus/shadow_text.h"

#include "platform/core/scene_object.h"
#include "platform/ui/ui_text.h"

namespace game {

void ShadowText::Follow() {
    engine::Text* own = Get<engine::Text>();
    if (!own || !Source || own->GetText() == Source->GetText()) return;
    own->SetText(Source->GetText());
}

}  // namespace game
