/*
 * Calls Commit on the store as each frame ends.
 */
#include "platform/store_commit.h"

#include "platform/prefs.h"

namespace engine {

void StoreCommit::EndFrame(Scene&) { store_.Commit(); }

}  // namespace engine
