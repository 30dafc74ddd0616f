/*
 * Adds the UI component types to ComponentTypes, WorldLabel among them, so that scene files can
 * name them. UiServices calls this first in its constructor; a new UI component type meant for
 * scene files needs its own line here.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/scene_file.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/world_labels.h"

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
