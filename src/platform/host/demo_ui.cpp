// The showcase's UI, built from the UI toolkit's widgets: a title, a panel
// with a fill bar, a dial and two buttons (one locked, drawn dimmed), and a
// scroll view with a scrollbar. Pressing PLAY counts the clicks and refills
// the bar; the list scrolls by dragging it or its scrollbar.
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/host/demo.h"
#include "platform/render/assets.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_scroll.h"
#include "platform/ui/ui_text.h"

namespace engine {

namespace {

// Animates the bar and the dial, and answers the PLAY button.
class DemoUiDriver : public Component {
    HF_COMPONENT(DemoUiDriver)
public:
    // BuildDemoUi fills these in while it creates the widgets; OnFrame and OnPlay test each one
    // before use, so a missing widget is skipped.
    Ref<Image> bar;
    Ref<Image> dial;
    Ref<Text> percent;
    Ref<RichText> status;

    void Fields(FieldVisitor& f) override {
        f("bar", bar);
        f("dial", dial);
        f("percent", percent);
        f("status", status);
    }

    // Resetting drain_ is all it takes to refill the bar: the next OnFrame works out an amount of
    // 1 from it. The count goes up before the text is built, so the first press reads "1 time" and
    // the second "2 times".
    void OnPlay() {
        ++clicks_;
        drain_ = 0.0f;
        if (status)
            status->SetText("PLAY pressed <b><color=#FFC861>" + std::to_string(clicks_) +
                            "</color></b> time" + (clicks_ == 1 ? "" : "s"));
    }

protected:
    void OnFrame() override {
        // Unscaled time, unlike the world components, which use the scaled delta.
        const float dt = GetScene().Time().unscaledDelta;
        drain_ += dt * 0.12f;
        // The bar empties in about 8.3 seconds (1 / 0.12) and then jumps back to full, because
        // fmod drops the whole part: a drain_ of 0.25 and one of 1.25 both give 0.75.
        const float amount = 1.0f - std::fmod(drain_, 1.0f);
        if (bar) bar->SetFillAmount(amount);
        if (percent) {
            // Reads the amount back from the bar, so the number agrees with what the bar holds;
            // 0.746 shows as 75%. The longest text expected, "100%", fits well within 16 bytes.
            char text[16];
            std::snprintf(text, sizeof text, "%d%%",
                          static_cast<int>(std::lround(bar ? bar->FillAmount() * 100 : 0)));
            percent->SetText(text);
        }
        // One full sweep every 4 seconds, taken from the scene's clock and not from drain_, so
        // pressing PLAY does not disturb it.
        if (dial) dial->SetFillAmount(std::fmod(static_cast<float>(GetScene().Time().time) * 0.25f, 1.0f));
    }

private:
    int clicks_ = 0;
    float drain_ = 0.0f;
};

// A child placed by its rectangle in its parent's pixels, top-left origin.
SceneObject& Place(SceneObject& parent, std::string name, Rect r) {
    SceneObject& o = parent.GetScene().Create(std::move(name), &parent);
    auto& rt = o.Add<RectTransform>();
    // Both anchors and the pivot sit on the parent's top-left corner, where y grows upwards, hence
    // the minus below. As the anchors coincide, sizeDelta is the size itself: {50, 36, 400, 50}
    // becomes position (50, -36) and size 400 by 50.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0.0f, 1.0f};
    rt.anchoredPosition = {r.x, -r.y};
    rt.sizeDelta = r.Size();
    return o;
}

SceneObject& Fill(SceneObject& parent, std::string name) {
    SceneObject& o = parent.GetScene().Create(std::move(name), &parent);
    // Takes no rectangle, because the child follows its parent's: used for captions, the bar's
    // fill and the scrollbar's handle.
    o.Add<RectTransform>().Stretch();
    return o;
}

Image& AddImage(SceneObject& o, Sprite* sprite, Color color = Color::White(), bool sliced = false) {
    Image& image = o.Add<Image>();
    image.SetSprite(sprite);
    image.color = color;
    image.sliced = sliced;
    return image;
}

template <class T = Text>
T& AddText(SceneObject& o, std::string text, float size, Color color, TextAnchor alignment,
           bool bold = false) {
    // T is Text for plain strings and RichText where the string carries markup such as <color>;
    // any other T needs the same fields.
    T& t = o.Add<T>();
    t.text = std::move(text);
    t.fontSize = size;
    t.color = color;
    t.alignment = alignment;
    t.bold = bold;
    // Keeps a caption from catching the pointer in place of the button it lies on.
    t.raycastTarget = false;
    return t;
}

constexpr Color kInk{0.92f, 0.94f, 0.97f, 1.0f};
constexpr Color kGold{1.0f, 0.85f, 0.45f, 1.0f};
constexpr Color kCaption{0.25f, 0.13f, 0.0f, 1.0f};

}  // namespace

void BuildDemoUi(Scene& scene, Assets& assets, Renderer& /*renderer*/) {
    Sprite* panel = assets.GetSprite("demo_panel");
    Sprite* buttonArt = assets.GetSprite("demo_button");
    Sprite* barArt = assets.GetSprite("demo_bar");
    Sprite* ring = assets.GetSprite("demo_ring");
    Sprite* white = assets.GetSprite(Assets::kWhite);

    SceneObject& canvas = scene.Create("Demo Canvas");
    canvas.Add<Canvas>();
    auto& driver = canvas.Add<DemoUiDriver>();
    // The handler is found by type name and method name, so this pair has to agree with the
    // binding pushed onto the PLAY button below. The cast is unchecked and relies on the bound
    // object being a DemoUiDriver.
    ButtonHandlers::Register(DemoUiDriver::kTypeName, "OnPlay",
                             [](Component& c) { static_cast<DemoUiDriver&>(c).OnPlay(); });

    // Title, with a soft shadow under it.
    AddText(Place(canvas, "Title Shadow", {4, 84, 1080, 120}), "HORDEFALL ENGINE", 64, {0, 0, 0, 0.5f},
            TextAnchor::MiddleCenter, true);
    // Same text and size as the shadow, which lies 4 pixels to the right and 4 down; change both
    // together.
    AddText(Place(canvas, "Title", {0, 80, 1080, 120}), "HORDEFALL ENGINE", 64, kGold,
            TextAnchor::MiddleCenter, true);
    SceneObject& pill = Place(canvas, "Status", {290, 186, 500, 68});
    AddImage(pill, panel, {1, 1, 1, 0.85f}, true).raycastTarget = false;
    driver.status = &AddText<RichText>(Fill(pill, "Label"), "Press PLAY", 38, kInk, TextAnchor::MiddleCenter);

    // The panel: a health bar, a dial and two buttons.
    SceneObject& box = Place(canvas, "Panel", {60, 1330, 960, 330});
    AddImage(box, panel, Color::White(), true);
    AddText(Place(box, "Health Label", {50, 36, 400, 50}), "Health", 40, kInk, TextAnchor::UpperLeft);
    SceneObject& track = Place(box, "Health", {50, 100, 600, 44});
    AddImage(track, white, {0.1f, 0.1f, 0.12f, 0.9f});
    // The track stays visible behind this child as the bar drains; only the child's fill amount
    // changes.
    Image& bar = AddImage(Fill(track, "Fill"), barArt);
    bar.fillMethod = Image::Fill::Horizontal;
    driver.bar = &bar;
    // The starting text lasts only until the driver's first OnFrame writes the real value.
    driver.percent = &AddText(Fill(track, "Percent"), "100%", 34, kInk, TextAnchor::MiddleCenter);

    SceneObject& dialBox = Place(box, "Dial", {740, 30, 180, 180});
    // The same ring is drawn twice: a faint complete one here, and over it the sweep that the
    // driver fills clockwise or not, starting from the top.
    AddImage(dialBox, ring, {1, 1, 1, 0.15f});
    Image& dial = AddImage(Fill(dialBox, "Sweep"), ring);
    dial.fillMethod = Image::Fill::Radial360;
    dial.fillOrigin = FillOrigin::Top;
    driver.dial = &dial;
    AddText(Place(box, "Dial Label", {740, 215, 180, 50}), "Dial", 34, kInk, TextAnchor::MiddleCenter);

    SceneObject& play = Place(box, "Play", {50, 180, 380, 110});
    AddImage(play, buttonArt, Color::White(), true);
    auto& playButton = play.Add<Button>();
    // Bound to the driver on the canvas, not to the button's own object, since OnPlay lives there.
    playButton.onClick.bound.push_back({Ref<Object>(&driver), "OnPlay", ""});
    AddText(Fill(play, "Caption"), "PLAY", 44, kCaption, TextAnchor::MiddleCenter, true);

    SceneObject& locked = Place(box, "Locked", {460, 180, 230, 110});
    AddImage(locked, buttonArt, Color::White(), true);
    locked.Add<Button>().SetInteractable(false);
    AddText(Fill(locked, "Caption"), "LOCKED", 40, kCaption, TextAnchor::MiddleCenter, true);

    // A list in a scroll view, with a scrollbar on its right.
    SceneObject& listBox = Place(canvas, "List", {60, 1690, 960, 190});
    AddImage(listBox, panel, Color::White(), true);
    auto& view = listBox.Add<ScrollView>();
    view.horizontal = false;
    SceneObject& viewport = Place(listBox, "Viewport", {24, 20, 860, 150});
    // Eight rows of 56 pixels make 448, against a viewport 150 high, so 298 pixels remain to
    // scroll. The 8 and the 56 are repeated in the loop below and must change with it.
    SceneObject& content = Place(viewport, "Content", {0, 0, 860, 8 * 56});
    for (int i = 0; i < 8; ++i) {
        std::string row = "Scroll view row <color=#FFC861>" + std::to_string(i + 1) + "</color>";
        // Picks i = 1, 4 and 7, which are shown as rows 2, 5 and 8.
        if (i % 3 == 1) row += "  <size=30><i>(drag me)</i></size>";
        AddText<RichText>(Place(content, "Row", {20, 56.0f * static_cast<float>(i), 820, 56}), row, 40, kInk,
                          TextAnchor::MiddleLeft);
    }
    // Both objects came from Place, which gave them their RectTransform, so Get finds one.
    view.viewport = viewport.Get<RectTransform>();
    view.content = content.Get<RectTransform>();

    SceneObject& scrollbar = Place(listBox, "Scrollbar", {900, 24, 30, 142});
    AddImage(scrollbar, white, {0, 0, 0, 0.35f});
    auto& bar2 = scrollbar.Add<Scrollbar>();
    bar2.direction = Scrollbar::Direction::BottomToTop;  // like the view: 1 is the top
    // Two nested children: the outer one is the area the handle moves in, the inner one is the
    // handle itself.
    SceneObject& handle = Fill(Fill(scrollbar, "Sliding Area"), "Handle");
    AddImage(handle, white, kGold);
    bar2.handleRect = handle.Get<RectTransform>();
    // Joins the two, so that dragging either the list or the bar moves the other.
    view.verticalScrollbar = &bar2;
}

}  // namespace engine
