// Registers the UI toolkit's components for scene files: Canvas,
// RectTransform, RectMask, Image, RawImage, Text, RichText, Button,
// Scrollbar, ScrollView. Safe to call more than once.
#pragma once

namespace engine {

void RegisterUiComponents();

}  // namespace engine
