/*
 * Turns tagged text into styled runs and draws labels. ParseRichText cuts the source into text and
 * tag tokens, pairs open and close tags with a stack, then replays the tokens over a second stack
 * of styles, so a tag left without a partner comes out as plain text. Text hands its whole string
 * to the painter in one style. RichText parses its string anew at each draw, scales and tints the
 * runs, breaks them into lines of placed pieces, and paints only once the total height is known,
 * since vertical alignment depends on it.
 */
#include "platform/ui/ui_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

// ---------------------------------------------------------------- parsing

namespace {

enum class Tag { Bold, Italic, Color, Size };

// One stretch of the source. The source view points into the caller's string, so tokens must not
// outlive it; color and size count only for an open tag of that kind, and tag means nothing on
// Text.
struct Token {
    enum class Kind { Text, Open, Close } kind = Kind::Text;
    Tag tag = Tag::Bold;
    std::string_view source;  // as written, for tags shown as text
    engine::Color color;
    float size = 0.0f;
    bool matched = false;
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes off one pair of surrounding quotes, then reads hex or a name. "#FF8000" gives 1, 128/255
// (about 0.502) and 0, with alpha left at 1; nine characters set alpha as well. Any other length
// or a non-hex digit is refused, and names must match in exact case.
std::optional<engine::Color> ParseColor(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return std::nullopt;
        float channel[4] = {1, 1, 1, 1};
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
            const int hi = HexDigit(v[i + 1]);
            const int lo = i + 2 < v.size() ? HexDigit(v[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return engine::Color{channel[0], channel[1], channel[2], channel[3]};
    }
    struct Named {
        std::string_view name;
        engine::Color color;
    };
    static constexpr Named kNames[] = {
        {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},       {"orange", {1, 0.65f, 0, 1}},
        {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Named& n : kNames)
        if (n.name == v) return n.color;
    return std::nullopt;
}

// The whole value must be a finite number above zero: "24" passes, while "24px" fails because
// from_chars stops before the end.
std::optional<float> ParseSize(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    float size = 0.0f;
    const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), size);
    if (error != std::errc() || end != v.data() + v.size() || !std::isfinite(size) || size <= 0.0f)
        return std::nullopt;
    return size;
}

// The inside of <...>, or nothing when it is not a tag we know.
std::optional<Token> ParseTag(std::string_view inner) {
    Token t;
    if (!inner.empty() && inner[0] == '/') {
        t.kind = Token::Kind::Close;
        const std::string_view name = inner.substr(1);
        if (name == "b")
            t.tag = Tag::Bold;
        else if (name == "i")
            t.tag = Tag::Italic;
        else if (name == "color")
            t.tag = Tag::Color;
        else if (name == "size")
            t.tag = Tag::Size;
        else
            return std::nullopt;
        return t;
    }
    t.kind = Token::Kind::Open;
    if (inner == "b") {
        t.tag = Tag::Bold;
        return t;
    }
    if (inner == "i") {
        t.tag = Tag::Italic;
        return t;
    }
    // The split is at the first '=' and the name is compared exactly, so a space before the '='
    // makes it no tag.
    const size_t eq = inner.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = inner.substr(0, eq);
    const std::string_view value = inner.substr(eq + 1);
    if (name == "color") {
        const auto c = ParseColor(value);
        if (!c) return std::nullopt;
        t.tag = Tag::Color;
        t.color = *c;
        return t;
    }
    if (name == "size") {
        const auto s = ParseSize(value);
        if (!s) return std::nullopt;
        t.tag = Tag::Size;
        t.size = *s;
        return t;
    }
    return std::nullopt;
}

std::vector<Token> Tokenize(std::string_view s) {
    // Counted from '<' up to but not including '>', so at most 31 characters fit between them.
    constexpr size_t kLongestTag = 32;
    std::vector<Token> out;
    size_t textStart = 0;
    auto flushText = [&](size_t end) {
        if (end > textStart)
            out.push_back(
                {Token::Kind::Text, Tag::Bold, s.substr(textStart, end - textStart), {}, 0.0f, false});
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '<') continue;
        // A second '<' before any '>' ends this attempt; the loop carries on and tries again from
        // that one.
        const size_t close = s.find_first_of("<>", i + 1);
        if (close == std::string_view::npos || s[close] != '>' || close - i > kLongestTag) continue;
        std::optional<Token> tag = ParseTag(s.substr(i + 1, close - i - 1));
        if (!tag) continue;
        // Text before the tag goes out first. textStart moves only past an accepted tag, so a
        // refused one stays inside the surrounding text token.
        flushText(i);
        tag->source = s.substr(i, close - i + 1);
        out.push_back(*tag);
        textStart = close + 1;
        i = close;
    }
    flushText(s.size());
    return out;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view source, const TextRun& base) {
    std::vector<Token> tokens = Tokenize(source);

    // A close tag pairs with the innermost open tag, if that is of its kind.
    std::vector<size_t> open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.kind == Token::Kind::Open) {
            // An open tag that never closes stays on top and blocks those beneath it: with open b,
            // open i, close b, nothing is matched and all three are shown as written.
            open.push_back(i);
        } else if (t.kind == Token::Kind::Close && !open.empty() && tokens[open.back()].tag == t.tag) {
            tokens[open.back()].matched = true;
            t.matched = true;
            open.pop_back();
        }
    }

    std::vector<TextRun> runs;
    // The bottom entry is the base style. Only matched tags push and pop, and they nest, so it is
    // never popped.
    std::vector<TextRun> styles{base};
    styles.back().text.clear();
    auto append = [&](std::string_view text) {
        const TextRun& style = styles.back();
        if (!runs.empty() && runs.back().SameStyle(style)) {
            runs.back().text += text;
            return;
        }
        TextRun run = style;
        run.text = std::string(text);
        runs.push_back(std::move(run));
    };
    for (const Token& t : tokens) {
        if (t.kind == Token::Kind::Text || !t.matched) {
            append(t.source);
        } else if (t.kind == Token::Kind::Open) {
            TextRun style = styles.back();
            switch (t.tag) {
                case Tag::Bold:
                    style.bold = true;
                    break;
                case Tag::Italic:
                    style.italic = true;
                    break;
                case Tag::Color:
                    style.color = t.color;
                    break;
                case Tag::Size:
                    style.size = t.size;
                    break;
            }
            styles.push_back(std::move(style));
        } else {
            styles.pop_back();
        }
    }
    return runs;
}

// ---------------------------------------------------------------- Text

void Text::Fields(FieldVisitor& f) {
    f("text", text);
    f("font", font);
    f("fontSize", fontSize);
    f("color", color);
    f("alignment", alignment);
    f("bold", bold);
    f("wrap", wrap);
    f("lineSpacing", lineSpacing);
    f("raycastTarget", raycastTarget);
}

// The scale goes into the size alone; lineSpacing is passed on unscaled.
TextStyle Text::Style(float scale) const {
    TextStyle s;
    s.font = font.Get();
    s.size = fontSize * scale;
    s.color = DrawColor();
    s.alignment = alignment;
    s.bold = bold;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return s;
}

void Text::Draw(Painter& painter, const Rect& rect, float scale) {
    if (text.empty() || DrawColor().a <= 0.0f) return;
    painter.DrawText(text, rect, Style(scale));
}

// ---------------------------------------------------------------- RichText

std::vector<TextRun> RichText::Runs() const {
    TextRun base;
    base.color = color;
    base.size = fontSize;
    base.bold = bold;
    return ParseRichText(text, base);
}

namespace {

// Anchors run row by row, three to a row: 5 gives column 2 and row 1, which is middle right.
int Column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}  // 0 upper, 1 middle, 2 lower

struct Placed {
    std::string text;
    size_t run = 0;
    float x = 0.0f;
    float width = 0.0f;
};

struct Line {
    std::vector<Placed> pieces;
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace

void RichText::Draw(Painter& painter, const Rect& rect, float scale) {
    if (text.empty()) return;
    std::vector<TextRun> runs = Runs();
    const engine::Color tint = Tint();
    for (TextRun& r : runs) {
        r.size *= scale;
        // The tint multiplies colours set by tags too: a run of alpha 0.5 under a tint of alpha
        // 0.5 draws at 0.25.
        r.color = {r.color.r * tint.r, r.color.g * tint.g, r.color.b * tint.b, r.color.a * tint.a};
    }
    // One face both measures and draws, so the widths worked out below hold for what is painted.
    engine::Font& face = font ? *font.Get() : *painter.GetAssets().GetFont();
    auto width = [&](std::string_view s, const TextRun& r) { return face.LineWidth(s, r.size, r.bold); };
    auto height = [&](const TextRun& r) { return face.LineHeight(r.size, r.bold, lineSpacing); };
    // A space counts as what it adds between two letters, so the result does not rest on how a
    // lone space is measured.
    auto spaceWidth = [&](const TextRun& r) { return width("a a", r) - width("aa", r); };

    // Words are what does not break: a word may be made of several runs.
    std::vector<Line> lines(1);
    // Width of the spaces since the last word. It is added only when another word follows on the
    // line, so trailing spaces do not shift centred or right-aligned text.
    float pendingSpace = 0.0f;
    std::vector<Placed> word;
    float wordWidth = 0.0f;
    float wordHeight = 0.0f;
    // Moves the gathered word to the end of the line. With rect.width 100, a line of 60, a space
    // of 10 and a word of 40, 110 is too wide, so the word starts a new line at x 0 and the space
    // is dropped. A word wider than the rectangle stays on an empty line and sticks out.
    auto placeWord = [&] {
        if (word.empty()) return;
        Line* line = &lines.back();
        if (wrap && !line->pieces.empty() && line->width + pendingSpace + wordWidth > rect.width) {
            lines.emplace_back();
            line = &lines.back();
            pendingSpace = 0.0f;
        }
        float x = line->width + pendingSpace;
        for (Placed& p : word) {
            p.x = x;
            x += p.width;
            line->pieces.push_back(std::move(p));
        }
        line->width = x;
        line->height = std::max(line->height, wordHeight);
        pendingSpace = 0.0f;
        word.clear();
        wordWidth = wordHeight = 0.0f;
    };

    TextRun baseStyle;
    baseStyle.size = fontSize * scale;
    baseStyle.bold = bold;
    const float baseHeight = height(baseStyle);

    for (size_t ri = 0; ri < runs.size(); ++ri) {
        const TextRun& run = runs[ri];
        const std::string& s = run.text;
        size_t i = 0;
        while (i < s.size()) {
            if (s[i] == '\n') {
                placeWord();
                // A blank line takes the height of the run holding the newline when that is larger
                // than the label's own.
                if (lines.back().height == 0.0f) lines.back().height = std::max(baseHeight, height(run));
                lines.emplace_back();
                pendingSpace = 0.0f;
                ++i;
            } else if (s[i] == ' ') {
                placeWord();
                pendingSpace += spaceWidth(run);
                ++i;
            } else {
                // Reaching the end of a run does not place the word, as the next run may continue
                // it; hence the last placeWord after the loop.
                const size_t end = std::min(s.find_first_of(" \n", i), s.size());
                Placed p;
                p.text = s.substr(i, end - i);
                p.run = ri;
                p.width = width(p.text, run);
                wordWidth += p.width;
                wordHeight = std::max(wordHeight, height(run));
                word.push_back(std::move(p));
                i = end;
            }
        }
    }
    placeWord();

    float total = 0.0f;
    for (Line& l : lines) {
        // Met by a last line without words, such as after a trailing newline; it still counts in
        // the total and so moves middle and lower text up.
        if (l.height == 0.0f) l.height = baseHeight;
        total += l.height;
    }
    // With a height of 100 and lines totalling 60, the middle row starts 20 down and the lower row
    // 40. Lines taller than the rectangle make the shift negative, so text runs over its top.
    float y = rect.y;
    if (Row(alignment) == 1) y += (rect.height - total) * 0.5f;
    if (Row(alignment) == 2) y += rect.height - total;

    for (const Line& l : lines) {
        float x = rect.x;
        if (Column(alignment) == 1) x += (rect.width - l.width) * 0.5f;
        if (Column(alignment) == 2) x += rect.width - l.width;
        for (const Placed& p : l.pieces) {
            const TextRun& run = runs[p.run];
            // Skipped only now, after layout, so an invisible run still holds its place.
            if (run.color.a <= 0.0f) continue;
            TextStyle style;
            style.font = &face;
            style.size = run.size;
            style.color = run.color;
            style.bold = run.bold;
            // Lines are already broken; wrapping again could split a piece against its own narrow
            // box.
            style.wrap = false;
            style.alignment = TextAnchor::LowerLeft;
            // Bottoms line up, which puts the baselines of one font close enough.
            painter.DrawText(p.text, {x + p.x, y, p.width + 1.0f, l.height}, style);
        }
        y += l.height;
    }
}

}  // namespace engine
