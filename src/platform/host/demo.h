// The engine showcase (--demo): animated sprites walking over a tiled floor,
// sprites turning and orbiting, sorted by layer, and a UI on top. Not game
// content: it shows the engine's drawing, animation and UI at work.
#pragma once

namespace engine {

class Scene;
class Assets;
class Renderer;

// Builds the world part and then calls BuildDemoUi.
void BuildDemoScene(Scene& scene, Assets& assets, Renderer& renderer);

// The UI part of the showcase (demo_ui.cpp): a button, a label, a fill bar
// and a scroll view, built from the UI toolkit's widgets.
void BuildDemoUi(Scene& scene, Assets& assets, Renderer& renderer);

}  // namespace engine
