/*
 * Draws UI images by turning a component's fields and its laid-out rectangle into a single painter
 * call. Both Draw methods stop early on a fully transparent colour or an empty rectangle, then
 * pick the call by what is set, falling back to a flat rectangle when there is no picture. The
 * Fields methods hand the members to a visitor under their scene file names; a fill amount that
 * arrives that way is clamped when it is read.
 */
#include "platform/ui/ui_image.h"

#include <algorithm>

namespace engine {

namespace {
// uvRect in scene files: {"x": 0, "y": 0, "width": 1, "height": 1}.
struct RectFields {
    Rect& r;
    void Fields(FieldVisitor& f) {
        f("x", r.x);
        f("y", r.y);
        f("width", r.width);
        f("height", r.height);
    }
};

// Filled drawing takes a sprite, so a fill without one borrows this and gets its colour from the
// tint.
Sprite& WhiteSprite(Painter& painter) {
    return *painter.GetAssets().GetSprite(Assets::kWhite);
}
}  // namespace

// ---------------------------------------------------------------- Image

void Image::Fields(FieldVisitor& f) {
    f("sprite", sprite);
    f("color", color);
    f("fillMethod", fillMethod);
    f("fillOrigin", fillOrigin);
    f("fillAmount", fillAmount_);
    f("fillClockwise", fillClockwise);
    f("preserveAspect", preserveAspect);
    f("sliced", sliced);
    f("raycastTarget", raycastTarget);
}

// Takes the smaller of the two scales so the art fits both ways, then centres it: 200x100 art in a
// 100x100 rectangle scales by 0.5 to 100x50 and starts 25 pixels down.
Rect Image::DrawRect(const Rect& rect) const {
    const engine::Sprite* s = sprite.Get();
    if (!preserveAspect || !s || s->Size().x <= 0.0f || s->Size().y <= 0.0f || rect.Empty()) return rect;
    const Vec2 art = s->Size();
    const float scale = std::min(rect.width / art.x, rect.height / art.y);
    const Vec2 size = art * scale;
    return {rect.x + (rect.width - size.x) * 0.5f, rect.y + (rect.height - size.y) * 0.5f, size.x, size.y};
}

void Image::Draw(Painter& painter, const Rect& rect, float /*scale*/) {
    const engine::Color tint = DrawColor();
    if (tint.a <= 0.0f || rect.Empty()) return;
    engine::Sprite* s = sprite.Get();
    const Rect dst = DrawRect(rect);

    // A fill is checked first, so a filled image ignores `sliced`.
    if (fillMethod != Fill::None) {
        const float amount = FillAmount();
        if (amount <= 0.0f) return;
        const FillMethod method = fillMethod == Fill::Horizontal ? FillMethod::Horizontal
                                  : fillMethod == Fill::Vertical ? FillMethod::Vertical
                                                                 : FillMethod::Radial360;
        // Remapped in a copy, so the component's field keeps what was set.
        FillOrigin origin = fillOrigin;
        // A vertical fill read "from the first side" / "from the second side".
        if (method == FillMethod::Vertical && origin == FillOrigin::Left) origin = FillOrigin::Bottom;
        if (method == FillMethod::Vertical && origin == FillOrigin::Right) origin = FillOrigin::Top;
        painter.DrawFilled(s ? *s : WhiteSprite(painter), dst, tint, method, origin, amount, fillClockwise);
    } else if (!s) {
        painter.FillRect(dst, tint);
    } else if (sliced && !s->Border().IsZero()) {
        painter.DrawSliced(*s, dst, tint);
    } else {
        painter.DrawSprite(*s, dst, tint);
    }
}

// ---------------------------------------------------------------- RawImage

void RawImage::Fields(FieldVisitor& f) {
    f("texture", texture);
    f("sprite", sprite);
    f("color", color);
    RectFields uv{uvRect};
    f("uvRect", uv);
    f("raycastTarget", raycastTarget);
}

void RawImage::Draw(Painter& painter, const Rect& rect, float /*scale*/) {
    const engine::Color tint = DrawColor();
    if (tint.a <= 0.0f || rect.Empty()) return;
    if (const Texture* t = texture.Get())
        painter.DrawTexture(*t, rect, uvRect, tint);
    else if (const engine::Sprite* s = sprite.Get())
        painter.DrawSpriteUv(*s, rect, uvRect, tint);
    else
        painter.FillRect(rect, tint);
}

}  // namespace engine
