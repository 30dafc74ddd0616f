// Module ui (floor 4): the UI toolkit (canvases and rect layout, images,
// text, buttons, scrolling, focus, pointer events) and world labels. It
// includes the floors below it.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// Registers the UI toolkit's components for scene files: Canvas,
// RectTransform, RectMask, Image, RawImage, Text, RichText, Button,
// Scrollbar, ScrollView. Safe to call more than once.
#pragma once

namespace engine {

void RegisterUiComponents();

}  // namespace engine
