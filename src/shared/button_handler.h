// Makes a public handler method of a component callable from scene-bound
// button listeners, under the method's own name:
//   RegisterHandler<GameManager, &GameManager::BtnPause>("BtnPause");
#pragma once

#include "platform/ui/ui_button.h"

namespace game {

template <class T, void (T::*Method)()>
void RegisterHandler(const char* name) {
    engine::ButtonHandlers::Register(T::kTypeName, name,
                                     [](engine::Component& c) { (static_cast<T&>(c).*Method)(); });
}

}  // namespace game
