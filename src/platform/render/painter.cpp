// The UI's drawing calls: each records commands in output pixels for the
// renderer to play at the end of the frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/asset_media.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/tiled_strips.h"

namespace engine {

const CanvasMapping& Painter::Mapping() const {
    return renderer_.mapping_;
}
Assets& Painter::GetAssets() const {
    return renderer_.assets_;
}

namespace {

constexpr int kMaxTiles = 4096;      // repeat limit for one uv-tiled draw
constexpr int kStripsFromTiles = 8;  // software: more tiles than this are drawn as strips

// Columns enough for any scroll of `across` tiles: those that show, and the
// one cut at each side.
int StripColumns(double across) {
    // Across 2.5 tiles this gives 4: a view from 0.75 to 3.25 touches tiles 0, 1, 2 and 3. The
    // count depends on the width alone, so it stays the same while the pattern scrolls.
    return static_cast<int>(std::ceil(across)) + 1;
}

// The point on the edge of a rectangle (centre c, half size h) in the
// direction `angle` (radians, y down), measured as if the rectangle were square.
SDL_FPoint EdgePoint(SDL_FPoint c, SDL_FPoint h, double angle) {
    const double dx = std::cos(angle), dy = std::sin(angle);
    // Dividing by the larger part pushes the point out to the edge of a unit square, which h then
    // stretches to the rectangle. At 45 degrees both parts become 1, which is the corner. The
    // larger part is never below about 0.7, so the division holds for every angle.
    const double m = std::max(std::abs(dx), std::abs(dy));
    return {static_cast<float>(c.x + dx / m * h.x), static_cast<float>(c.y + dy / m * h.y)};
}

SDL_FRect ToOut(const CanvasMapping& m, const Rect& r) {
    const Rect o = m.ToWindow(r);
    return {o.x, o.y, o.width, o.height};
}
}  // namespace

void Painter::FillRect(const Rect& r, Color color) {
    renderer_.impl_->list.Fill(ToOut(Mapping(), r), color);
}

void Painter::DrawRectOutline(const Rect& r, Color color, float t) {
    // At most half of the shorter side: a 10 high rectangle asked for 8 gets 5, and its top and
    // bottom bars meet without overlapping.
    t = std::min({t, r.width * 0.5f, r.height * 0.5f});
    if (t <= 0.0f) return;
    FillRect({r.x, r.y, r.width, t}, color);
    FillRect({r.x, r.Bottom() - t, r.width, t}, color);
    // The side bars start below the top bar and end above the bottom one, so a translucent colour
    // is not laid twice on the corners.
    FillRect({r.x, r.y + t, t, r.height - 2 * t}, color);
    FillRect({r.Right() - t, r.y + t, t, r.height - 2 * t}, color);
}

void Painter::DrawSprite(const Sprite& sprite, const Rect& dst, Color tint, const SpriteDrawOptions& o) {
    const SDL_FRect out = ToOut(Mapping(), dst);
    // The pivot is a fraction of the rectangle and Copy gets it in output pixels from the corner:
    // 0.5 of a 40 pixel width is 20.
    renderer_.impl_->Copy(sprite.GetTexture(), sprite.SourceRect(), out, tint, o.flipX, o.flipY, -o.rotation,
                          {o.pivot.x * out.w, o.pivot.y * out.h});
}

void Painter::DrawSliced(const Sprite& sprite, const Rect& dst, Color tint, float borderScale) {
    const SpriteBorder& b = sprite.Border();
    if (b.IsZero()) return DrawSprite(sprite, dst, tint);
    const Rect src = sprite.SourceRect();
    float l = b.left * borderScale, r = b.right * borderScale, t = b.top * borderScale,
          bo = b.bottom * borderScale;
    // Borders shrink together when the rectangle is smaller than they are.
    if (l + r > dst.width && l + r > 0) {
        // Both sides shrink by one factor, so they keep their proportion: borders of 10 and 30 in
        // a width of 20 become 5 and 15. The middle column is then empty and the loop below skips
        // it.
        const float k = dst.width / (l + r);
        l *= k, r *= k;
    }
    if (t + bo > dst.height && t + bo > 0) {
        const float k = dst.height / (t + bo);
        t *= k, bo *= k;
    }
    // Four cuts each way make nine cells. The source is cut at the unscaled borders and the
    // destination at the scaled ones, so corners change size only with borderScale (or the
    // shrinking above), while the edges and the middle stretch to fill the rest.
    const float sx[4] = {src.x, src.x + b.left, src.Right() - b.right, src.Right()};
    const float sy[4] = {src.y, src.y + b.top, src.Bottom() - b.bottom, src.Bottom()};
    const float dx[4] = {dst.x, dst.x + l, dst.Right() - r, dst.Right()};
    const float dy[4] = {dst.y, dst.y + t, dst.Bottom() - bo, dst.Bottom()};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            const Rect s = Rect::FromEdges(sx[i], sy[j], sx[i + 1], sy[j + 1]);
            const Rect d = Rect::FromEdges(dx[i], dy[j], dx[i + 1], dy[j + 1]);
            if (s.Empty() || d.Empty()) continue;
            renderer_.impl_->Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        }
}

namespace {
// Draws `area` (art pixels of the texture) over `dst`, with uv repeating.
// The tiles sit on a grid snapped to output pixels as one piece: a scrolling
// pattern moves all at once, a whole pixel at a time, so its picture (and
// the redraw it costs) changes only when a pixel does.
template <class Im>  // Renderer::Impl, which only the painter may name
void TiledCopy(Im& im, const CanvasMapping& m, const Texture& tex, const Rect& area, const Rect& dst,
               const Rect& uv, Color tint) {
    // The tile size below divides by the uv extent, so a zero extent has to leave here.
    if (uv.width == 0.0f || uv.height == 0.0f || dst.Empty()) return;
    // Sorted edges make a negative extent draw the same as a positive one; it does not mirror the
    // art.
    const float u0 = std::min(uv.x, uv.x + uv.width), u1 = std::max(uv.x, uv.x + uv.width);
    const float v0 = std::min(uv.y, uv.y + uv.height), v1 = std::max(uv.y, uv.y + uv.height);
    // The whole tiles that the range touches: u from 0.25 to 2.5 gives 0 to 3, three columns.
    const int i0 = static_cast<int>(std::floor(u0)), i1 = static_cast<int>(std::ceil(u1));
    const int j0 = static_cast<int>(std::floor(v0)), j1 = static_cast<int>(std::ceil(v1));
    // Counted in 64 bits, as the product of two large ranges could overflow an int. Past the limit
    // nothing is drawn at all, rather than a part of the pattern.
    if (static_cast<long long>(i1 - i0) * (j1 - j0) > kMaxTiles) return;
    const SDL_FRect out = ToOut(m, dst);
    // A tile in output pixels, and the snapped corner of the top-left one (uv has y up).
    const double tw = out.w / (static_cast<double>(u1) - u0), th = out.h / (static_cast<double>(v1) - v0);
    // The first tile starts off the drawing by the part of it that is scrolled away. With out.x
    // 100, u0 0.25 and tiles 40 wide, left is 90. As v grows upwards, the top edge shows v1, so
    // the rows are measured down from j1.
    const double left = std::round(out.x - (u0 - i0) * tw), top = std::round(out.y - (j1 - v1) * th);
    const double x0 = std::round(out.x), y0 = std::round(out.y);
    const double x1 = std::round(out.x + out.w), y1 = std::round(out.y + out.h);
    // When DrawStrips returns false, the tile loop below does the drawing instead.
    if (im.software && (i1 - i0) * (j1 - j0) > kStripsFromTiles &&
        DrawStrips(im, tex, area, {tw, th, left, top, x0, y0, x1, y1, j1 - j0, StripColumns(u1 - u0)}, tint))
        return;
    for (int row = 0; row < j1 - j0; ++row)
        for (int column = 0; column < i1 - i0; ++column) {
            // The whole tile on the grid, cut to the drawing; the cut's share
            // of the tile picks its part of `area` (rows of art go down).
            const double tx0 = left + std::round(column * tw), tx1 = left + std::round((column + 1) * tw);
            // Each edge is rounded from its own multiple of the tile size, not by adding up
            // rounded sizes. Tiles of 10.4 get edges at 0, 10, 21 and 31: neighbours share an
            // edge, so there is no gap or overlap, and the error does not grow along the row.
            const double ty0 = top + std::round(row * th), ty1 = top + std::round((row + 1) * th);
            const double cx0 = std::max(tx0, x0), cx1 = std::min(tx1, x1);
            const double cy0 = std::max(ty0, y0), cy1 = std::min(ty1, y1);
            // This also drops tiles that rounded to no width or height, so share never divides by
            // zero.
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            const auto share = [](double from, double to, double t0, double t1) {
                return std::pair{static_cast<float>((from - t0) / (t1 - t0)),
                                 static_cast<float>((to - t0) / (t1 - t0))};
            };
            // For a tile from 90 to 130 in a drawing that starts at 100, sx0 is 0.25: the first
            // quarter of the art is left out.
            const auto [sx0, sx1] = share(cx0, cx1, tx0, tx1);
            const auto [sy0, sy1] = share(cy0, cy1, ty0, ty1);
            const Rect s = Rect::FromEdges(area.x + sx0 * area.width, area.y + sy0 * area.height,
                                           area.x + sx1 * area.width, area.y + sy1 * area.height);
            im.Copy(tex, s,
                    {static_cast<float>(cx0), static_cast<float>(cy0), static_cast<float>(cx1 - cx0),
                     static_cast<float>(cy1 - cy0)},
                    tint, false, false, 0.0f, {});
        }
}
}  // namespace

void Painter::DrawSpriteUv(const Sprite& sprite, const Rect& dst, const Rect& uv, Color tint) {
    TiledCopy(*renderer_.impl_, Mapping(), sprite.GetTexture(), sprite.SourceRect(), dst, uv, tint);
}

void Painter::DrawTexture(const Texture& texture, const Rect& dst, const Rect& uv, Color tint) {
    // The whole texture is the tile here, where DrawSpriteUv repeats only the sprite's part of it.
    TiledCopy(*renderer_.impl_, Mapping(), texture, {0, 0, texture.Size().x, texture.Size().y}, dst, uv,
              tint);
}

void Painter::DrawFilled(const Sprite& sprite, const Rect& dst, Color tint, FillMethod method,
                         FillOrigin origin, float amount, bool clockwise) {
    // After the two early returns the amount lies strictly between 0 and 1, so the partial shapes
    // below are neither empty nor a full turn.
    amount = Clamp01(amount);
    if (amount <= 0.0f) return;
    if (amount >= 1.0f) return DrawSprite(sprite, dst, tint);
    const Rect src = sprite.SourceRect();
    Renderer::Impl& im = *renderer_.impl_;
    if (method == FillMethod::Horizontal) {
        const bool fromRight = origin == FillOrigin::Right;
        // Source and destination lose the same share, so the art is uncovered and not squeezed. An
        // amount of 0.25 from the right takes the last 25 of 100 art pixels and the last quarter
        // of dst. Any origin but Right fills from the left.
        const Rect s{fromRight ? src.Right() - src.width * amount : src.x, src.y, src.width * amount,
                     src.height};
        const Rect d{fromRight ? dst.Right() - dst.width * amount : dst.x, dst.y, dst.width * amount,
                     dst.height};
        im.Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        return;
    }
    if (method == FillMethod::Vertical) {
        const bool fromTop = origin == FillOrigin::Top;
        // The same cut by height; any origin but Top fills from the bottom up.
        const Rect s{src.x, fromTop ? src.y : src.Bottom() - src.height * amount, src.width,
                     src.height * amount};
        const Rect d{dst.x, fromTop ? dst.y : dst.Bottom() - dst.height * amount, dst.width,
                     dst.height * amount};
        im.Copy(sprite.GetTexture(), s, ToOut(Mapping(), d), tint, false, false, 0.0f, {});
        return;
    }
    // Radial: a fan from the centre, through the corners the sweep passes.
    const Texture& tex = sprite.GetTexture();
    // The fan goes into the command list directly and not through Copy, so it needs the texture
    // and its size here.
    const RenderCache::CachedTexture* c = im.cache.Upload(tex, false, false);
    if (!c || tint.a <= 0.0f) return;
    const SDL_FRect out = ToOut(Mapping(), dst);
    const SDL_FPoint centre{out.x + out.w * 0.5f, out.y + out.h * 0.5f}, half{out.w * 0.5f, out.h * 0.5f};
    constexpr double kPi = 3.14159265358979323846;
    // Angles on screen, with y down: the bottom is a quarter turn, the right 0, the top minus a
    // quarter, and the left, which is also the default, half a turn.
    double start = origin == FillOrigin::Bottom  ? kPi / 2
                   : origin == FillOrigin::Right ? 0.0
                   : origin == FillOrigin::Top   ? -kPi / 2
                                                 : kPi;
    const double dir = clockwise ? 1.0 : -1.0;  // y down: growing angles turn clockwise on screen
    const double sweep = amount * 2.0 * kPi;
    std::vector<double> angles{start};
    // Corners sit at odd multiples of 45 degrees.
    const double firstCorner = std::floor((start * dir - kPi / 4) / (kPi / 2)) * (kPi / 2) + kPi / 4;
    // Multiplied by dir, the angles grow in either direction, so one loop serves both; a * dir
    // turns them back. From the top, clockwise, by half: the sweep runs from -90 to 90 degrees,
    // the loop starts at -135, skips it, and keeps -45 and 45. Without these corners a triangle's
    // outer side would cut across the rectangle's corner.
    for (double a = firstCorner; a < start * dir + sweep; a += kPi / 2)
        if (a > start * dir) angles.push_back(a * dir);
    angles.push_back(start + dir * sweep);
    const SDL_Color colour{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    const float k = tex.RasterScale();
    // Finds how far p lies across the output rectangle, takes the same place in the sprite's art,
    // and turns it into a 0 to 1 texture coordinate. RasterScale brings art units to the pixels
    // that the cached width and height count.
    auto vertex = [&](SDL_FPoint p) {
        const float fx = (p.x - out.x) / out.w, fy = (p.y - out.y) / out.h;
        return SDL_Vertex{p,
                          colour,
                          {(src.x + fx * src.width) * k / static_cast<float>(c->width),
                           (src.y + fy * src.height) * k / static_cast<float>(c->height)}};
    };
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Geometry;
    cmd.texture = c->texture;
    cmd.first = static_cast<uint32_t>(im.list.vertices.size());
    // Each pair of neighbouring angles makes a separate triangle with the centre, so the half fill
    // above, with four angles, adds nine vertices. The command finds them by first and count in
    // the vertex list that the frame's commands share.
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        im.list.vertices.push_back(vertex(centre));
        im.list.vertices.push_back(vertex(EdgePoint(centre, half, angles[i])));
        im.list.vertices.push_back(vertex(EdgePoint(centre, half, angles[i + 1])));
    }
    cmd.count = static_cast<uint32_t>(im.list.vertices.size()) - cmd.first;
    im.list.commands.push_back(cmd);
}

TextMetrics Painter::MeasureText(std::string_view text, const TextStyle& style, float wrapWidth) {
    const Font& font = style.font ? *style.font : *GetAssets().GetFont();
    // Measures at canvas size, with the same wrap width rule as DrawText, so the window's scale
    // plays no part in the result.
    return font.Measure(text, style.size, style.bold, style.wrap ? wrapWidth : 0.0f, style.lineSpacing);
}

namespace {
// Rasterises a label's lines into one block of `ink` (software) or white,
// for `entry` of the label cache.
template <class Im>  // Renderer::Impl, which only the painter may name
void RenderLabel(Im& im, RenderCache::CachedText& entry, const std::vector<std::string>& lines,
                 TTF_Font* face, int skip, int align, SDL_Color ink) {
    std::vector<SDL_Surface*> rendered;
    int width = 0;
    for (const std::string& l : lines) {
        // An empty line keeps a null in the list, so the lines after it keep their index and with
        // it their height in the block.
        SDL_Surface* s =
            l.empty() ? nullptr : TTF_RenderUTF8_Blended(face, l.c_str(), SDL_Color{255, 255, 255, 255});
        // The merge below reads coverage from the top 8 bits of each pixel, which needs this
        // format.
        if (s && s->format->format != SDL_PIXELFORMAT_ARGB8888) {
            SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(s);
            s = conv;
        }
        rendered.push_back(s);
        if (s) width = std::max(width, s->w);
    }
    // Every line but the last adds one skip and the last its full height: 3 lines with a skip of
    // 20 and a font height of 24 make 64.
    const int height = (static_cast<int>(lines.size()) - 1) * skip + TTF_FontHeight(face);
    SDL_Surface* block = width > 0 && height > 0
                             ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                             : nullptr;
    if (block) {
        const Uint32 rgb = im.software ? (Uint32(ink.r) << 16) | (Uint32(ink.g) << 8) | ink.b : 0x00FFFFFFu;
        // The alpha byte is 0, so the block starts clear but already holds the label's colour in
        // every pixel.
        SDL_FillRect(block, nullptr, rgb);
        // White glyphs, so lines merge by taking the larger coverage (lines may overlap).
        for (size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            const int x0 = align == 0 ? 0 : align == 1 ? (width - s->w) / 2 : width - s->w;
            const int y0 = static_cast<int>(i) * skip;
            // Rows that would fall below the block are cut off, as a glyph surface may be taller
            // than the room left for it.
            for (int y = 0; y < s->h && y0 + y < height; ++y) {
                const auto* from =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
                auto* to =
                    reinterpret_cast<Uint32*>(static_cast<Uint8*>(block->pixels) + (y0 + y) * block->pitch);
                for (int x = 0; x < s->w; ++x) {
                    const Uint32 a = std::max(from[x] >> 24, to[x0 + x] >> 24);
                    to[x0 + x] = (a << 24) | rgb;
                }
            }
        }
        entry.texture = SDL_CreateTextureFromSurface(im.sdl, block);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.width = width;
        entry.height = height;
        if (entry.texture) {
            // Only a label that got its texture counts towards textBytes. In software it counts
            // double, and the cache's runs get an entry from the same block.
            entry.bytes =
                static_cast<size_t>(width) * static_cast<size_t>(height) * 4 * (im.software ? 2 : 1);
            im.cache.textBytes += entry.bytes;
        }
        // The entry is made from the block's pixels, so this has to come before the block is
        // freed.
        if (entry.texture && im.software) im.cache.runs.try_emplace(entry.texture, *block);
        SDL_FreeSurface(block);
    }
    for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
}
}  // namespace

void Painter::DrawText(std::string_view text, const Rect& rect, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0.0f || style.size <= 0.0f) return;
    Renderer::Impl& im = *renderer_.impl_;
    const Font& font = style.font ? *style.font : *GetAssets().GetFont();
    const CanvasMapping& m = Mapping();
    // Relies on the alignment values going row by row, three to a row: 5 is right (5 % 3 = 2) and
    // middle (5 / 3 = 1).
    const int align = static_cast<int>(style.alignment) % 3;  // 0 left, 1 centre, 2 right
    // Software: the colour is baked in, so the label blits without modulation.
    const SDL_Color ink{ToByte(style.color.r), ToByte(style.color.g), ToByte(style.color.b), 255};
    const float wrapWidth = style.wrap ? rect.width : 0.0f;

    // The label drawn at this place in the last frame, if it is this one.
    RenderCache& cache = im.cache;
    const size_t ask = cache.askedLabels.Next(cache.frames);
    const RenderCache::AskedLabel* asked = cache.askedLabels.At(ask, cache.textDrops);
    // A match on everything that shapes the label skips breaking the lines and building the key.
    // Colour matters only in software, where it is part of the pixels.
    const bool same =
        asked && asked->entry && asked->font == &font && asked->size == style.size &&
        asked->scale == m.scale && asked->bold == style.bold && asked->wrapWidth == wrapWidth &&
        asked->lineSpacing == style.lineSpacing && asked->align == align &&
        (!im.software || (asked->ink.r == ink.r && asked->ink.g == ink.g && asked->ink.b == ink.b)) &&
        asked->text == text;
    RenderCache::CachedText* found = same ? asked->entry : nullptr;
    bool fresh = false;
    if (found) {
        found->lastUsed = cache.frames;
    } else {
        // Lines break at canvas size, so layout never depends on the window;
        // the pixels are drawn at output size, so text stays sharp.
        const std::vector<std::string> lines = font.BreakLines(text, style.size, style.bold, wrapWidth);
        // A size of 14 at scale 1.5 is drawn at 21 pixels; a tiny scale still gives 1.
        const int px = std::max(1, static_cast<int>(std::lround(style.size * m.scale)));
        TTF_Font* face = AssetMedia::Face(font, px, style.bold);
        if (!face) return;
        const int skip =
            std::max(1, static_cast<int>(std::lround(TTF_FontLineSkip(face) * style.lineSpacing)));

        // The key names the result and not the request: the broken lines, and not the wrap width.
        // Two rectangles that break a text in the same way share one label. The string lives in
        // the cache and is cleared for each use.
        std::string& key = cache.textKey;
        key.clear();
        key += font.Name();
        key += '\x1f';
        key += std::to_string(px) + (style.bold ? "b" : "r") + std::to_string(align) + ":" +
               std::to_string(skip);
        // Without software output the label is white and takes its colour when drawn, so one
        // picture serves every colour.
        if (im.software) key += "#" + std::to_string((ink.r << 16) | (ink.g << 8) | ink.b);
        for (const std::string& l : lines) {
            // A mark before each line keeps the lines "ab", "c" apart from "a", "bc".
            key += '\x1e';
            key += l;
        }
        auto [it, made] = cache.text.try_emplace(key);
        fresh = made;
        found = &it->second;
        found->lastUsed = cache.frames;
        // Only a new key is rasterised. If that yields no texture, the entry stays as it is, and
        // later calls find it and draw nothing without trying again.
        if (fresh) RenderLabel(im, *found, lines, face, skip, align, ink);
        if (RenderCache::AskedLabel* keep = cache.askedLabels.Keep(ask)) {
            keep->text.assign(text);
            keep->font = &font;
            keep->size = style.size, keep->scale = m.scale, keep->wrapWidth = wrapWidth;
            keep->lineSpacing = style.lineSpacing, keep->bold = style.bold, keep->align = align,
            keep->ink = ink;
            // This points into the text cache, so it holds only while the label stays there. The
            // drop count saved beside it is what the next lookup is checked against, through At.
            keep->entry = found;
            keep->drops = cache.textDrops;
        }
    }
    const RenderCache::CachedText& entry = *found;
    // Both ways of finding a label, by its place in the frame and by its key, count as cached.
    if (fresh)
        ++renderer_.stats_.textRendered;
    else
        ++renderer_.stats_.textCached;
    if (!entry.texture) return;

    const Rect out = m.ToWindow(rect);
    const float w = static_cast<float>(entry.width), h = static_cast<float>(entry.height);
    const int vertical = static_cast<int>(style.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    // A label of 60 centred in a width of 100 starts 20 in; one wider than the rectangle hangs
    // over equally on both sides.
    float x = align == 0 ? out.x : align == 1 ? out.x + (out.width - w) * 0.5f : out.Right() - w;
    float y = vertical == 0 ? out.y : vertical == 1 ? out.y + (out.height - h) * 0.5f : out.Bottom() - h;
    DrawCommand cmd;
    cmd.texture = entry.texture;
    cmd.src = {0, 0, entry.width, entry.height};
    cmd.dst = {std::round(x), std::round(y), w, h};  // whole pixels: no resampling blur
    cmd.color = {ToByte(style.color.r), ToByte(style.color.g), ToByte(style.color.b), ToByte(style.color.a)};
    // The pixels already hold the ink, so tinting them again would darken the colour. The alpha
    // set above still applies.
    if (im.software) cmd.color.r = cmd.color.g = cmd.color.b = 255;
    im.list.commands.push_back(cmd);
}

void Painter::PushClip(const Rect& r) {
    Renderer::Impl& im = *renderer_.impl_;
    // The stack holds canvas rectangles, each already cut to the one below it, so an inner clip
    // can never show more than its outer one.
    const Rect clipped = im.clips.empty() ? r : im.clips.back().Intersect(r);
    im.clips.push_back(clipped);
    const Rect o = Mapping().ToWindow(clipped).Intersect(Mapping().Viewport());
    const int x0 = static_cast<int>(std::floor(o.x)), y0 = static_cast<int>(std::floor(o.y));
    // Rounded outwards, so pixels that are partly inside still show: 10.3 to 20.2 becomes 10 to
    // 21. An empty clip is sent with no size, as this rounding could give it a pixel.
    const int x1 = static_cast<int>(std::ceil(o.Right())), y1 = static_cast<int>(std::ceil(o.Bottom()));
    im.list.Clip({x0, y0, o.Empty() ? 0 : x1 - x0, o.Empty() ? 0 : y1 - y0});
}

void Painter::PopClip() {
    Renderer::Impl& im = *renderer_.impl_;
    // A pop without a matching push does nothing.
    if (im.clips.empty()) return;
    im.clips.pop_back();
    if (im.clips.empty()) {
        // With no clip left, drawing is bounded by the viewport again, not by the whole window.
        const Rect v = Mapping().Viewport();
        im.list.Clip({static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                      static_cast<int>(std::lround(v.width)), static_cast<int>(std::lround(v.height))});
        return;
    }
    const Rect top = im.clips.back();
    // Taking the outer clip off and pushing it again records its Clip command anew. It was already
    // cut to the one below, so the second cut leaves it unchanged.
    im.clips.pop_back();
    PushClip(top);
}

}  // namespace engine
