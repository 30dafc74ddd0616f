#include "platform/input/device.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

bool TouchFirstDevice() {
#ifdef __EMSCRIPTEN__
    // A page on a phone: its main pointer is a finger.
    static const bool touch = EM_ASM_INT(return window.matchMedia('(pointer: coarse)').matches ? 1 : 0;) != 0;
    return touch;
#else
    return false;
#endif
}

}  // namespace engine
