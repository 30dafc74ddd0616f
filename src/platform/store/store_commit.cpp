/*
 * Commits the store once a frame ends; the scene goes unused.
 */
#include "platform/store/store_commit.h"

#include "platform/store/prefs.h"

namespace engine {

void StoreCommit::EndFrame(Scene&) {
    store_.Commit();
}

}  // namespace engine
