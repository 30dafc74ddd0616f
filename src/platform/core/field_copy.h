// Copies the scene-bound fields of one component into another of the same
// type, remapping references through `remap` (used when cloning a tree).
#pragma once

#include <functional>

#include "platform/core/component.h"

namespace engine {

using RemapFn = std::function<Handle(Handle)>;

void CopyFields(Component& from, Component& to, const RemapFn& remap);

}  // namespace engine
