// Labels. Text draws one style; RichText understands a few tags:
//   <color=#RRGGBB> or <color=#RRGGBBAA> (also a few names: red, green,
//   blue, white, black, yellow, cyan, magenta, orange, grey) ... </color>
//   <b> ... </b>   <i> ... </i>   <size=N> ... </size>
// Tags nest and must close in order. Anything that is not a well-formed,
// matched tag is shown as it is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_graphic.h"

namespace engine {

// A stretch of text in one style.
struct TextRun {
    std::string text;
    engine::Color color = engine::Color::White();
    float size = 36.0f;  ///< canvas pixels
    bool bold = false;
    bool italic = false;  // parsed and kept; drawn upright

    bool SameStyle(const TextRun& o) const {
        return color == o.color && size == o.size && bold == o.bold && italic == o.italic;
    }
    bool operator==(const TextRun&) const = default;
};

// Splits rich text into runs; `base` gives the style outside any tag (its
// text is ignored). Adjacent runs of the same style are merged.
std::vector<TextRun> ParseRichText(std::string_view source, const TextRun& base);

class Text : public Graphic {
    HF_COMPONENT(Text)
public:
    std::string text;
    Ref<engine::Font> font;                        // empty: the default font
    float fontSize = 36.0f;                        ///< canvas pixels at reference resolution
    TextAnchor alignment = TextAnchor::UpperLeft;  // scene files: 0..8, UpperLeft to LowerRight row by row
    bool bold = false;
    bool wrap = true;  // break lines at the rectangle's width
    float lineSpacing = 1.0f;

    void Fields(FieldVisitor& f) override;

    const std::string& GetText() const { return text; }
    void SetText(std::string t) { text = std::move(t); }

    // The style for drawing at a canvas scale (canvas pixels per layout unit).
    TextStyle Style(float scale = 1.0f) const;
    void Draw(Painter& painter, const Rect& rect, float scale) override;
};

class RichText : public Text {
    HF_COMPONENT(RichText)
public:
    std::vector<TextRun> Runs() const;
    void Draw(Painter& painter, const Rect& rect, float scale) override;
};

}  // namespace engine
