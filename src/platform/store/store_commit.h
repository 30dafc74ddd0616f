// Writes a scene's store at the end of each frame: what changed during the
// frame reaches the disk (or the page's storage) once, after every other
// system has had its say. The host adds it beside the store it opens.
#pragma once

#include "platform/core/scene.h"

namespace engine {

class Prefs;

class StoreCommit final : public System {
public:
    explicit StoreCommit(Prefs& store) : store_(store) {}
    SystemPhase Phase() const override { return SystemPhase::Store; }
    void EndFrame(Scene&) override;

private:
    Prefs& store_;
};

}  // namespace engine
