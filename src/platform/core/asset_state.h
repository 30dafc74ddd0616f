// Where a loaded asset stands. Assets are found by name and never null (a
// missing one is a placeholder), so this is how code tells a texture whose
// pixels are still to be made from one that is drawable, and either from one
// that failed.
#pragma once

namespace engine {

enum class AssetState {
    Loading,  // known by name and size; its data is made on first use (pixels, a face, samples)
    Ready,    // its data is in memory
    Failed,   // its file is missing or broken: it draws, measures or plays as a placeholder
};

}  // namespace engine
