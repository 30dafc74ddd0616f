// Widget values: the image fill's clamp and read-back, the fields each
// widget visits (what scene files and clones see), and rich text parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"

using engine::Color;
using engine::Image;
using engine::TextRun;

namespace {

// NaN compares false with everything, so a clamp built on plain comparisons can let it through.
// That is why it has its own row in kFills, where it must read back as 0.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct FillCase {
    float set;
    float read;
};
// Shared by the setter test and the scene file test, so both ways in must give the same result.
// 1.0000001f rounds to the first float above 1, the smallest overshoot there is, and the
// infinities must land on the nearer end of 0 to 1.
const FillCase kFills[] = {
    {-1.0f, 0.0f},      {0.0f, 0.0f}, {0.3f, 0.3f}, {0.5f, 0.5f}, {1.0f, 1.0f},
    {1.0000001f, 1.0f}, {7.5f, 1.0f}, {kNaN, 0.0f}, {kInf, 1.0f}, {-kInf, 0.0f},
};

TEST(ImageFill, ClampsWhenSetAndReadsBackExactly) {
    for (const FillCase& c : kFills) {
        Image image;
        image.SetFillAmount(c.set);
        // Exact comparison on purpose: a value already in range, such as 0.3f, must come back as
        // the same float, not merely a close one.
        EXPECT_EQ(image.FillAmount(), c.read) << "set " << c.set;
    }
}

// A visitor that writes one float field by name, as a scene file would.
class SetFloat final : public engine::IgnoringVisitor {
public:
    SetFloat(std::string name, float v) : name_(std::move(name)), v_(v) {}
    // Writes through the reference that Fields hands over, so the raw number goes in with no call
    // to SetFillAmount from the test. Float fields with other names keep their values.
    void Float(std::string_view n, float& v) override {
        if (n == name_) v = v_;
    }

private:
    std::string name_;
    float v_;
};

TEST(ImageFill, AValueFromASceneFileReadsClampedToo) {
    for (const FillCase& c : kFills) {
        Image image;
        SetFloat write("fillAmount", c.set);
        image.Fields(write);
        // The unclamped value came in through the visitor, so whatever Image does about the range
        // must have taken effect by the time FillAmount returns.
        EXPECT_EQ(image.FillAmount(), c.read) << "loaded " << c.set;
    }
}

// Field names in visiting order.
class Names final : public engine::FieldVisitor {
public:
    std::vector<std::string> names;
    void Bool(std::string_view n, bool&) override { names.emplace_back(n); }
    void Int(std::string_view n, int32_t&) override { names.emplace_back(n); }
    void Float(std::string_view n, float&) override { names.emplace_back(n); }
    void String(std::string_view n, std::string&) override { names.emplace_back(n); }
    void Vector2(std::string_view n, engine::Vec2&) override { names.emplace_back(n); }
    void Vector3(std::string_view n, engine::Vec3&) override { names.emplace_back(n); }
    void Colour(std::string_view n, Color&) override { names.emplace_back(n); }
    void Reference(std::string_view n, engine::Handle&, const engine::RefType&) override {
        names.emplace_back(n);
    }
    // Records the list's own name and does not go into its entries, so onClick adds one name
    // however many listeners there are.
    void List(std::string_view n, engine::ListAccess&) override { names.emplace_back(n); }
    // Records the group first and then visits its members with the same visitor, so nested names
    // follow directly after their group. For RawImage that gives uvRect, then x, y, width, height.
    void Group(std::string_view n, engine::GroupAccess& g) override {
        names.emplace_back(n);
        g.Visit(*this);
    }
};

// T is default-constructed outside any scene, so Fields has to work on a component that has no
// owner.
template <class T>
std::vector<std::string> FieldNames() {
    T component;
    Names names;
    component.Fields(names);
    return names.names;
}

using List = std::vector<std::string>;

// The lists compare in order, so adding, removing, renaming or moving a visited field fails here.
// The names are also the keys used in scene files, so a rename would leave existing files with a
// key that no longer matches.
TEST(UiFields, EveryConfigurablePropertyIsVisited) {
    EXPECT_EQ(FieldNames<engine::Canvas>(), (List{"referenceResolution", "sortOrder"}));
    EXPECT_EQ(FieldNames<engine::RectTransform>(),
              (List{"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}));
    EXPECT_EQ(FieldNames<Image>(), (List{"sprite", "color", "fillMethod", "fillOrigin", "fillAmount",
                                         "fillClockwise", "preserveAspect", "sliced", "raycastTarget"}));
    EXPECT_EQ(FieldNames<engine::RawImage>(),
              (List{"texture", "sprite", "color", "uvRect", "x", "y", "width", "height", "raycastTarget"}));
    EXPECT_EQ(FieldNames<engine::Text>(), (List{"text", "font", "fontSize", "color", "alignment", "bold",
                                                "wrap", "lineSpacing", "raycastTarget"}));
    EXPECT_EQ(FieldNames<engine::RichText>(), FieldNames<engine::Text>());
    EXPECT_EQ(FieldNames<engine::Button>(), (List{"interactable", "targetGraphic", "normalColor",
                                                  "pressedColor", "disabledColor", "onClick"}));
    EXPECT_EQ(FieldNames<engine::Scrollbar>(),
              (List{"handleRect", "direction", "value", "size", "numberOfSteps", "interactable"}));
    EXPECT_EQ(FieldNames<engine::ScrollView>(),
              (List{"content", "viewport", "horizontal", "vertical", "movementType", "inertia",
                    "decelerationRate", "horizontalScrollbar", "verticalScrollbar"}));
}

TEST(UiFields, ACloneCopiesWidgetValues) {
    engine::Scene scene;
    engine::SceneObject& t = scene.CreateTemplate("Bar");
    Image& image = t.Add<Image>();
    // Only the fill amount goes through a setter; the other values are written straight to the
    // fields. All of them must show up on the clone's own components, and 0.25 is exact in binary,
    // so plain equality works.
    image.SetFillAmount(0.25f);
    image.fillMethod = Image::Fill::Radial360;
    image.fillOrigin = engine::FillOrigin::Top;
    image.color = {1, 0, 0, 1};
    auto& raw = t.Add<engine::RawImage>();
    raw.uvRect = {0.25f, 0, 2, 1};
    engine::SceneObject& copy = scene.Clone(t);
    EXPECT_EQ(copy.Get<Image>()->FillAmount(), 0.25f);
    EXPECT_EQ(copy.Get<Image>()->fillMethod, Image::Fill::Radial360);
    EXPECT_EQ(copy.Get<Image>()->fillOrigin, engine::FillOrigin::Top);
    EXPECT_EQ(copy.Get<Image>()->Color(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(copy.Get<engine::RawImage>()->UvRect(), (engine::Rect{0.25f, 0, 2, 1}));
}

// ---------------------------------------------------------------- rich text

struct RunWant {
    std::string text;
    // These defaults describe untagged text and must agree with the base run in the parsing test,
    // whose size is set to 30. A case then spells out only what its tags change, plus the members
    // before it, since the initialisers are positional.
    Color color = Color::White();
    float size = 30.0f;
    bool bold = false;
    bool italic = false;
};

struct RichCase {
    const char* source;
    std::vector<RunWant> runs;
};

const Color kRed{1, 0, 0, 1};
// Alpha 80 in hex is 128 of 255, about 0.502. It is written as the division because the colours
// are compared for equality and a rounded decimal could miss.
const Color kHalfGreen{0, 1, 0, 128.0f / 255.0f};

// A tag pair that encloses no text gives no run, and a style change inside an outer tag splits the
// text, as in "both" and " bold". Colours take six or eight hex digits, while four are refused. In
// the crossed case the i pair matches, so "crossed</b>" becomes italic with the stray close kept
// as text, and the opening b, left without a partner, stays as a plain run before it.
const RichCase kRich[] = {
    {"plain", {{"plain"}}},
    {"", {}},
    {"a <b>bold</b> word", {{"a "}, {"bold", Color::White(), 30, true}, {" word"}}},
    {"<color=#FF0000>red</color>", {{"red", kRed}}},
    {"<color=#00FF0080>see-through</color>", {{"see-through", kHalfGreen}}},
    {"<color=red>named</color>", {{"named", kRed}}},
    {"<size=48>big</size> small", {{"big", Color::White(), 48}, {" small"}}},
    {"<i>lean</i>", {{"lean", Color::White(), 30, false, true}}},
    {"<b><color=#FF0000>both</color> bold</b>",
     {{"both", kRed, 30, true}, {" bold", Color::White(), 30, true}}},
    {"<b></b>", {}},
    // Malformed: shown as written.
    {"<b>never closed", {{"<b>never closed"}}},
    {"stray </b> close", {{"stray </b> close"}}},
    {"<color=#GG0000>bad hex</color>", {{"<color=#GG0000>bad hex</color>"}}},
    {"<color=#FF00>short hex</color>", {{"<color=#FF00>short hex</color>"}}},
    {"<size=abc>x</size>", {{"<size=abc>x</size>"}}},
    {"<size=-4>x</size>", {{"<size=-4>x</size>"}}},
    {"<blink>x</blink>", {{"<blink>x</blink>"}}},
    {"a < b > c", {{"a < b > c"}}},
    {"unterminated <b", {{"unterminated <b"}}},
    {"<<b>>", {{"<<b>>"}}},
    {"<b><i>crossed</b></i>", {{"<b>"}, {"crossed</b>", Color::White(), 30, false, true}}},
};

TEST(RichText, ParsesTagsIntoRunsAndShowsMalformedOnesAsText) {
    TextRun base;
    base.size = 30.0f;
    for (const RichCase& c : kRich) {
        const std::vector<TextRun> runs = engine::ParseRichText(c.source, base);
        // ASSERT rather than EXPECT, because the loop below indexes c.runs by the parsed count and
        // would read past its end if the parser returned more runs. A mismatch also ends the test,
        // so later cases are not tried.
        ASSERT_EQ(runs.size(), c.runs.size()) << c.source;
        for (size_t i = 0; i < runs.size(); ++i) {
            const RunWant& w = c.runs[i];
            EXPECT_EQ(runs[i].text, w.text) << c.source << " run " << i;
            EXPECT_EQ(runs[i].color, w.color) << c.source << " run " << i;
            EXPECT_EQ(runs[i].size, w.size) << c.source << " run " << i;
            EXPECT_EQ(runs[i].bold, w.bold) << c.source << " run " << i;
            EXPECT_EQ(runs[i].italic, w.italic) << c.source << " run " << i;
        }
    }
}

// The inputs are random, so no exact runs can be expected; the test checks only properties that
// must hold for whatever string comes up. The last piece, the byte 0xff, never occurs in valid
// UTF-8.
TEST(RichText, SurvivesAnyBytes) {
    // Fragments of tags in every order: never a crash, runs are never empty
    // and neighbours always differ in style, and nothing is added.
    const std::string pieces[] = {"<",     ">",  "/",  "b", "color=", "#FF0000",
                                  "size=", "12", "</", "x", "=",      "\xff"};
    TextRun base;
    // A fixed seed gives the same 2000 strings on each run, so a failure can be repeated. The
    // arithmetic is unsigned and wraps at 32 bits by definition.
    uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        for (int i = 0; i < 12; ++i) {
            state = state * 1103515245u + 12345u;
            // Uses the upper half of the state, since the low bits of this kind of generator
            // repeat after very short cycles.
            s += pieces[(state >> 16) % std::size(pieces)];
        }
        const std::vector<TextRun> runs = engine::ParseRichText(s, base);
        size_t kept = 0;
        for (size_t i = 0; i < runs.size(); ++i) {
            kept += runs[i].text.size();
            EXPECT_FALSE(runs[i].text.empty()) << s;
            if (i > 0) {
                // Two neighbours of equal style would mean that one stretch of text was split for
                // nothing; the parser has to join them.
                EXPECT_FALSE(runs[i].SameStyle(runs[i - 1])) << s;
            }
        }
        // Tags may be dropped but no text made up: "<b>x</b>" keeps 1 byte of 8, and a string with
        // no valid tags may keep all of its bytes. This compares lengths only, not contents.
        EXPECT_LE(kept, s.size());
    }
}

}  // namespace
