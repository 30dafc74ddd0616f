/*
 * Keeps the component pointers in one function-local static list, made on first use; Add removes
 * first, so a component is listed once, at the end.
 */
#include "platform/ui/ui_tended.h"

#include <algorithm>

namespace engine::tended {

namespace {
std::vector<Component*>& List() {
    static std::vector<Component*> list;
    return list;
}
}  // namespace

const std::vector<Component*>& All() {
    return List();
}

void Add(Component& c) {
    Remove(c);
    List().push_back(&c);
}

void Remove(Component& c) {
    auto& list = List();
    list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

}  // namespace engine::tended
