/*
 * Hands eleven component types to the ComponentTypes registry in one plain run of calls, keeping
 * no state here. WorldLabel is among them, so a label placed in the world is registered along with
 * the canvas components.
 */
#include "platform/ui_types.h"

#include "platform/scene_file.h"
#include "platform/ui_button.h"
#include "platform/ui_image.h"
#include "platform/ui_layout.h"
#include "platform/ui_scroll.h"
#include "platform/ui_text.h"
#include "platform/world_labels.h"

namespace engine {

void RegisterUiComponents() {
    ComponentTypes::Register<Canvas>();
    ComponentTypes::Register<RectTransform>();
    ComponentTypes::Register<RectMask>();
    ComponentTypes::Register<Image>();
    ComponentTypes::Register<RawImage>();
    ComponentTypes::Register<Text>();
    ComponentTypes::Register<RichText>();
    ComponentTypes::Register<Button>();
    ComponentTypes::Register<Scrollbar>();
    ComponentTypes::Register<ScrollView>();
    ComponentTypes::Register<WorldLabel>();
}

}  // namespace engine
