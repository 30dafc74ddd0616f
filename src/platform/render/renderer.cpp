// Renderer::Render conducts each frame: the world's sprites and then the UI
// are recorded as a list of drawing commands (render_commands.h), the caches
// are aged (render_cache.h), and the list is played to SDL. The list also
// tells what changed: a window whose frame did not change is neither redrawn
// nor presented, and software output (which keeps its pixels) redraws only
// the rectangles that changed (partial_redraw.h).
#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/asset_media.h"
#include "platform/render/blend_fill.h"
#include "platform/render/camera.h"
#include "platform/render/copy_rows.h"
#include "platform/render/gl_probe.h"
#include "platform/render/renderer_impl.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_batch.h"
#include "platform/render/window.h"

namespace engine {

// ---------------------------------------------------------------- recording and playing

void Renderer::Impl::Copy(const Texture& t, Rect src, SDL_FRect dst, Color tint, bool flipX, bool flipY,
                          float angleCw, SDL_FPoint center) {
    if (tint.a <= 0.0f || dst.w == 0.0f || dst.h == 0.0f) return;
    if (t.IsVector() && src.width > 0.0f && src.height > 0.0f) {
        float& want = wanted[&t];
        want = std::max({want, std::abs(dst.w) / src.width, std::abs(dst.h) / src.height});
    }
    if (!software && atlas.enabled) {
        const Vec2 px = t.PixelSize();
        if (SpriteAtlas::Fits(static_cast<int>(px.x), static_cast<int>(px.y)) &&
            CopyFromAtlas(t, src, dst, tint, flipX, flipY, angleCw, center))
            return;
    }
    const RenderCache::CachedTexture* c = cache.Upload(t, flipX, flipY);
    if (!c) return;
    const float k = t.RasterScale();
    SDL_Rect s{static_cast<int>(std::lround(src.x * k)), static_cast<int>(std::lround(src.y * k)),
               static_cast<int>(std::lround(src.width * k)), static_cast<int>(std::lround(src.height * k))};
    s.w = std::max(1, std::min(s.w, c->width - s.x));
    s.h = std::max(1, std::min(s.h, c->height - s.y));
    if (flipX) s.x = c->width - s.x - s.w;
    if (flipY) s.y = c->height - s.y - s.h;
    DrawCommand cmd;
    cmd.kind = angleCw == 0.0f ? DrawCommand::Kind::Copy : DrawCommand::Kind::CopyEx;
    cmd.texture = c->texture;
    cmd.src = s;
    cmd.dst = dst;
    cmd.angle = angleCw;
    cmd.center = center;
    cmd.color = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    cmd.blend = !c->opaque || cmd.color.a != 255;
    if (software && cmd.kind == DrawCommand::Kind::CopyEx) {
        // Turned copies: made once per step of angle, then plain blits.
        const int angle = ((static_cast<int>(std::lround(angleCw / RenderCache::kTurnStep)) *
                            RenderCache::kTurnStep % 360) +
                           360) %
                          360;
        const int w = static_cast<int>(std::lround(dst.w)), h = static_cast<int>(std::lround(dst.h));
        if (const RenderCache::Scaled* pre =
                angle == 0 ? nullptr : cache.PreScaled(c->texture, s, w, h, angle)) {
            if (!pre->texture) return;
            // Where the rectangle's centre goes when turned about `center`.
            const double a = angle * 3.14159265358979323846 / 180.0;
            const double px = dst.x + center.x, py = dst.y + center.y;
            const double mx = dst.x + dst.w * 0.5 - px, my = dst.y + dst.h * 0.5 - py;
            const double cx = px + mx * std::cos(a) - my * std::sin(a),
                         cy = py + mx * std::sin(a) + my * std::cos(a);
            const double bw = std::ceil(std::abs(w * std::cos(a)) + std::abs(h * std::sin(a))) + 2;
            const double bh = std::ceil(std::abs(w * std::sin(a)) + std::abs(h * std::cos(a))) + 2;
            const float left = static_cast<float>(std::lround(cx - bw * 0.5)),
                        top = static_cast<float>(std::lround(cy - bh * 0.5));
            cmd.kind = DrawCommand::Kind::Copy;
            cmd.texture = pre->texture;
            cmd.src = {0, 0, pre->part.w, pre->part.h};
            cmd.dst = {left + static_cast<float>(pre->part.x), top + static_cast<float>(pre->part.y),
                       static_cast<float>(pre->part.w), static_cast<float>(pre->part.h)};
            cmd.angle = 0.0f;
            cmd.center = {};
            cmd.blend = true;
            list.commands.push_back(cmd);
            return;
        }
        if (angle == 0) cmd.kind = DrawCommand::Kind::Copy, cmd.angle = 0.0f;
    }
    if (software && cmd.kind == DrawCommand::Kind::Copy) {
        // Whole pixels with rounded edges, so neighbours meet exactly (the
        // software renderer would truncate) and pre-scaled copies land 1:1.
        const float x0 = std::round(dst.x), y0 = std::round(dst.y);
        int w = static_cast<int>(std::round(dst.x + dst.w) - x0);
        int h = static_cast<int>(std::round(dst.y + dst.h) - y0);
        if (c->opaque && w * h > RenderCache::kMaxCopyPixels) {
            // A big opaque copy (a map's ground) keeps one size as it moves:
            // rounded edges would make it a pixel wider or narrower from frame
            // to frame, and each size would be another copy of megabytes.
            w = static_cast<int>(std::lround(dst.w));
            h = static_cast<int>(std::lround(dst.h));
        }
        if (w <= 0 || h <= 0) return;
        cmd.dst = {x0, y0, static_cast<float>(w), static_cast<float>(h)};
        if (w != s.w || h != s.h) {
            if (const RenderCache::Scaled* pre = cache.PreScaled(c->texture, s, w, h, 0, c->opaque)) {
                if (!pre->texture) return;  // nothing to see
                cmd.blend = !pre->opaque || cmd.color.a != 255;
                cmd.texture = pre->texture;
                cmd.src = {0, 0, pre->part.w, pre->part.h};
                cmd.dst = {x0 + static_cast<float>(pre->part.x), y0 + static_cast<float>(pre->part.y),
                           static_cast<float>(pre->part.w), static_cast<float>(pre->part.h)};
            }
        }
    }
    list.commands.push_back(cmd);
}

bool Renderer::Impl::CopyFromAtlas(const Texture& t, Rect src, SDL_FRect dst, Color tint, bool flipX,
                                   bool flipY, float angleCw, SDL_FPoint center) {
    // The texture's own upload stays: it realises owed art, and its use
    // keeps the raster alive as for any other drawn texture.
    const RenderCache::CachedTexture* c = cache.Upload(t, false, false);
    if (!c) return true;  // no pixels: nothing to draw either way
    const uint64_t packed = atlas.packed;
    const SpriteAtlas::Cell* cell = atlas.Place(t, AssetMedia::Pixels(t));
    // New pixels in a page (after a restart, maybe where other art was):
    // the same commands no longer mean the same picture.
    if (atlas.packed != packed) ++cache.textureGeneration;
    if (!cell) return false;
    const float k = t.RasterScale();
    SDL_Rect s{static_cast<int>(std::lround(src.x * k)), static_cast<int>(std::lround(src.y * k)),
               static_cast<int>(std::lround(src.width * k)), static_cast<int>(std::lround(src.height * k))};
    s.w = std::max(1, std::min(s.w, c->width - s.x));
    s.h = std::max(1, std::min(s.h, c->height - s.y));
    constexpr float kPage = SpriteAtlas::kPageSize;
    const TexturePart part{static_cast<float>(cell->rect.x + s.x) / kPage,
                           static_cast<float>(cell->rect.y + s.y) / kPage,
                           static_cast<float>(cell->rect.x + s.x + s.w) / kPage,
                           static_cast<float>(cell->rect.y + s.y + s.h) / kPage};
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Geometry;
    cmd.texture = cell->page;
    cmd.color = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    cmd.first = static_cast<uint32_t>(list.vertices.size());
    AppendQuad(list.vertices, dst, part, cmd.color, angleCw, center, flipX, flipY);
    cmd.count = static_cast<uint32_t>(list.vertices.size()) - cmd.first;
    list.commands.push_back(cmd);
    return true;
}

// The pixels of a copy on whole pixels, unscaled, whose rows can be copied
// or blended straight onto the software output; none for any other copy.
RowPixels Renderer::Impl::RowsOf(const DrawCommand& c) const {
    if (!RowCopies() || !CanCopyRowsOnto(*direct->format)) return {};
    const bool whole = c.dst.x == std::floor(c.dst.x) && c.dst.y == std::floor(c.dst.y) &&
                       c.dst.w == static_cast<float>(c.src.w) && c.dst.h == static_cast<float>(c.src.h);
    return whole ? cache.PixelsOf(c.texture) : RowPixels{};
}

void Renderer::Impl::Play(const SDL_Rect* region) {
    SDL_Rect clip{0, 0, direct ? direct->w : 0, direct ? direct->h : 0};
    if (region) SDL_IntersectRect(&clip, region, &clip) || (clip = {0, 0, 0, 0}, true);
    for (size_t i = 0; i < list.commands.size(); ++i) {
        const DrawCommand& c = list.commands[i];
        if (c.kind == DrawCommand::Kind::Clip) {
            clip = c.clip;
            if (region && !SDL_IntersectRect(&c.clip, region, &clip)) clip = {0, 0, 0, 0};
            if (clip.w > 0 && clip.h > 0) {
                SDL_RenderSetClipRect(sdl, &clip);
            } else {
                // An empty clip would mean "no clip" to SDL: draw nothing instead.
                const SDL_Rect none{-2, -2, 1, 1};
                SDL_RenderSetClipRect(sdl, &none);
            }
            continue;
        }
        if (redraw.Hidden(i)) continue;
        if (const SDL_Rect* b = redraw.Bounds(i); region && b && !SDL_HasIntersection(b, region)) continue;
        if (direct && tinted.Ready(c, direct)) {
            SDL_RenderFlush(sdl);  // what was queued goes first
            tinted.Blit(c, direct, clip);
            ++drawCalls;
            continue;
        }
        if (c.kind == DrawCommand::Kind::Copy && direct && c.color.r == 255 && c.color.g == 255 &&
            c.color.b == 255 && c.color.a == 255) {
            if (const SpanImage* runs = cache.RunsOf(c.texture);
                runs && SpanImage::CanDrawOnto(*direct->format)) {
                SDL_RenderFlush(sdl);  // what was queued goes first
                runs->Blit(c.src, *direct, static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), clip);
                ++drawCalls;
                continue;
            }
            if (const RowPixels rows = RowsOf(c); rows.pixels) {
                SDL_RenderFlush(sdl);  // what was queued goes first
                const int x = static_cast<int>(c.dst.x), y = static_cast<int>(c.dst.y);
                c.blend ? BlendRows(rows, c.src, *direct, x, y, clip)
                        : CopyOpaqueRows(rows, c.src, *direct, x, y, clip);
                ++drawCalls;
                continue;
            }
        }
        ++drawCalls;
        switch (c.kind) {
            case DrawCommand::Kind::Copy:
            case DrawCommand::Kind::CopyEx:
                SDL_SetTextureBlendMode(c.texture, c.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                if (c.kind == DrawCommand::Kind::Copy)
                    SDL_RenderCopyF(sdl, c.texture, &c.src, &c.dst);
                else
                    SDL_RenderCopyExF(sdl, c.texture, &c.src, &c.dst, c.angle, &c.center, SDL_FLIP_NONE);
                break;
            case DrawCommand::Kind::Fill:
                if (c.color.a != 255 && direct && CanBlendFillOnto(*direct->format)) {
                    SDL_RenderFlush(sdl);  // what was queued goes first
                    BlendFill(*direct, c.dst, c.color, clip);
                    break;
                }
                SDL_SetRenderDrawBlendMode(sdl, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(sdl, &c.dst);
                break;
            case DrawCommand::Kind::Geometry: {
                // Accelerated: neighbours from the same texture in one call.
                const size_t end = software ? i + 1 : GeometryRunEnd(list, i);
                const DrawCommand& last = list.commands[end - 1];
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(sdl, c.texture, list.vertices.data() + c.first,
                                   static_cast<int>(last.first + last.count - c.first), nullptr, 0);
                i = end - 1;
                break;
            }
            case DrawCommand::Kind::Clip:
                break;
        }
    }
}

// ---------------------------------------------------------------- construction

Renderer::Renderer(Assets& assets, Window* window, SDL_Renderer* sdl, SDL_Surface* target)
    : impl_(std::make_unique<Impl>()), assets_(assets), window_(window) {
    impl_->output.sdl = sdl;
    impl_->output.target = target;
    impl_->sdl = sdl;
    impl_->cache.sdl = sdl;
    impl_->atlas.sdl = sdl;
    impl_->cache.assets = &assets_;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    impl_->software = target != nullptr || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    impl_->cache.software = impl_->software;
    impl_->partial = window != nullptr && impl_->software;  // headless frames are always drawn whole
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl, &w, &h);
    mapping_ = CanvasMapping::Fill({static_cast<float>(w), static_cast<float>(h)});
    SetCanvasSize(mapping_.canvas);
    assets_.SetRasterScale(mapping_.scale);
}

Renderer::~Renderer() {
    SetCanvasSize(kCanvasSize);
}

namespace {
// An "accelerated" renderer on a GL that rasterises on the CPU (Mesa's
// llvmpipe, as on machines without a GPU or under Xvfb) costs several times
// more CPU than SDL's own software renderer.
bool OnSoftwareGl(SDL_Renderer* sdl) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    const std::string name = info.name ? info.name : "";
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* gl = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!gl) return false;
    const std::string what = reinterpret_cast<const char*>(gl);
    Log::Debug("GL renderer: " + what);
    return IsSoftwareGl(what);
}
}  // namespace

std::unique_ptr<Renderer> Renderer::ForWindow(Window& window, Assets& assets, bool software) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // A software renderer presents straight to the window (X shared memory),
    // not through a GL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* sdl = software ? nullptr
                                 : SDL_CreateRenderer(window.Native(), -1,
                                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl && !SDL_GetHint(SDL_HINT_RENDER_DRIVER) && OnSoftwareGl(sdl)) {
        Log::Info("The GL renders on the CPU; SDL's software renderer is cheaper");
        SDL_DestroyRenderer(sdl);
        sdl = SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        if (!software)
            Log::Info(std::string("No accelerated renderer (") + SDL_GetError() + "), drawing in software");
        sdl = SDL_CreateRenderer(window.Native(), -1, SDL_RENDERER_SOFTWARE);
    }
    if (!sdl) {
        Log::Error(std::string("The window cannot be drawn into: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    auto r = std::unique_ptr<Renderer>(new Renderer(assets, &window, sdl, nullptr));
    r->impl_->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    Log::Info(std::string("Renderer: ") + info.name +
              (r->impl_->vsync ? ", vsync" : ", no vsync (frames capped by the runner)"));
    return r;
}

std::unique_ptr<Renderer> Renderer::Headless(Assets& assets, int width, int height) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (!sdl) {
        Log::Error(std::string("The headless renderer cannot start: ") + SDL_GetError());
        SDL_FreeSurface(target);
        return nullptr;
    }
    return std::unique_ptr<Renderer>(new Renderer(assets, nullptr, sdl, target));
}

std::unique_ptr<Renderer> Renderer::HeadlessAccelerated(Assets& assets, int width, int height) {
    std::unique_ptr<Renderer> r = Headless(assets, width, height);
    if (r) r->impl_->software = r->impl_->cache.software = false;
    return r;
}

// ---------------------------------------------------------------- layers

void Renderer::AddLayer(UiLayer& layer, int order) {
    impl_->layers.push_back({impl_->nextLayerId++, order, &layer, {}});
}

void Renderer::RemoveLayer(UiLayer& layer) {
    std::erase_if(impl_->layers, [&](const Impl::Layer& l) { return l.layer == &layer; });
}

int Renderer::AddOverlay(std::function<void(Painter&)> draw, int order) {
    const int id = impl_->nextLayerId++;
    impl_->layers.push_back({id, order, nullptr, std::move(draw)});
    return id;
}

void Renderer::RemoveOverlay(int id) {
    std::erase_if(impl_->layers, [&](const Impl::Layer& l) { return l.id == id; });
}

// ---------------------------------------------------------------- the frame

namespace {
constexpr size_t kPrefetchAhead = 8;
}  // namespace

// The scene's shown sprites that reach into the view, in draw order, as
// copies. Culling comes first: a horde's sprites off the screen (the loot
// piling up round it) cost a position each, not a place in the sort.
void Renderer::PlaceSprites(const Scene& scene, const Camera& camera, const Rect& view) {
    Impl& im = *impl_;
    im.placed.clear();
    const float unit = camera.PixelsPerUnit() * mapping_.scale;  // output pixels per world unit
    const std::vector<SpriteRenderer*>& shown = SpriteRenderer::Shown();
    for (size_t i = 0; i < shown.size(); ++i) {
        // The sprite renderers and their objects are all over the heap, and
        // this walk touches each once (thousands in a horde): a renderer is
        // asked for far ahead, the transform of one that has arrived nearer.
        // (In the loop itself: a function of prefetches alone counts as
        // having no effect, and the compiler drops its calls.)
        if (i + 2 * kPrefetchAhead < shown.size()) {
            const char* at = reinterpret_cast<const char*>(shown[i + 2 * kPrefetchAhead]);
            __builtin_prefetch(at);
            __builtin_prefetch(at + 64);
        }
        if (i + kPrefetchAhead < shown.size()) {
            const char* at = reinterpret_cast<const char*>(&shown[i + kPrefetchAhead]->Owner());
            for (size_t line = 0; line < 192; line += 64) __builtin_prefetch(at + line);
        }
        const SpriteRenderer* sr = shown[i];
        if (&sr->GetScene() != &scene || !sr->sprite || !sr->IsActiveAndEnabled()) continue;
        const Sprite& s = *sr->sprite;
        const SceneObject& o = sr->Owner();
        const Vec3 scale = o.LossyScale();
        const Vec2 size = s.WorldSize();
        const float sx = size.x * scale.x * (sr->flipX ? -1.0f : 1.0f);
        const float sy = size.y * scale.y * (sr->flipY ? -1.0f : 1.0f);
        const float rotation = o.Rotation();
        const Vec2 centre =
            o.Position().xy() + Rotate({(0.5f - s.Pivot().x) * sx, (0.5f - s.Pivot().y) * sy}, rotation);
        const Vec2 out = mapping_.ToWindow(camera.WorldToCanvas(centre));
        const float ow = std::abs(sx) * unit, oh = std::abs(sy) * unit;
        const float reach = rotation == 0.0f ? 0.0f : 0.5f * std::sqrt(ow * ow + oh * oh);
        const float rx = rotation == 0.0f ? ow * 0.5f : reach, ry = rotation == 0.0f ? oh * 0.5f : reach;
        if (out.x + rx < view.x || out.x - rx > view.Right() || out.y + ry < view.y ||
            out.y - ry > view.Bottom() || ow <= 0.0f || oh <= 0.0f) {
            ++stats_.spritesCulled;
            continue;
        }
        im.placed.push_back({DrawOrderOf(*sr),
                             &s,
                             sr->color,
                             {out.x - ow * 0.5f, out.y - oh * 0.5f, ow, oh},
                             -rotation,
                             sx < 0.0f,
                             sy < 0.0f});
    }
    std::sort(im.placed.begin(), im.placed.end(),
              [](const Impl::Placed& a, const Impl::Placed& b) { return a.order < b.order; });
    for (const Impl::Placed& p : im.placed) {
        ++stats_.spritesDrawn;
        const Sprite& s = *p.art;
        im.Copy(s.GetTexture(), s.SourceRect(), p.dst, p.color, p.flipX, p.flipY, p.angleCw,
                {p.dst.w * 0.5f, p.dst.h * 0.5f});
    }
}

void Renderer::Render(Scene& scene) {
    Impl& im = *impl_;
    // Caches age by the game's frames, also when not every frame is drawn
    // (a soak draws one in 30): "unused for 300 frames" means five seconds.
    const uint64_t sceneFrame = scene.Time().frame;
    im.cache.frames += sceneFrame > im.lastSceneFrame ? sceneFrame - im.lastSceneFrame : 1;
    im.lastSceneFrame = sceneFrame;
    stats_ = {};
    bool capture = im.screenshotNext.has_value();
    for (const auto& [frame, path] : im.screenshotAt) capture |= frame == sceneFrame;
    if (window_ && window_->IsMinimized() && !capture) {
        // Nobody can see it: nothing is recorded or drawn (the window is
        // redrawn whole when it shows again).
        stats_.skipped = true;
        return;
    }

    int w = 0, h = 0;
    SDL_GetRendererOutputSize(im.sdl, &w, &h);
    // The canvas takes the output's shape (a resized window, a turned phone);
    // the game lays out the next frame on it.
    const CanvasMapping fit = CanvasMapping::Fill({static_cast<float>(w), static_cast<float>(h)});
    if (fit.scale != mapping_.scale) assets_.SetRasterScale(fit.scale);
    mapping_ = fit;
    SetCanvasSize(mapping_.canvas);

    im.atlas.BeginFrame();
    im.list.commands.clear();
    im.redraw.ClearHidden();
    im.list.vertices.clear();
    im.clips.clear();

    const Rect view = mapping_.Viewport();
    const SDL_Rect viewPx{static_cast<int>(std::lround(view.x)), static_cast<int>(std::lround(view.y)),
                          static_cast<int>(std::lround(view.width)),
                          static_cast<int>(std::lround(view.height))};
    im.list.Clip(viewPx);

    // ---- world
    const Camera* camera = Camera::Main(scene);
    im.list.Fill({view.x, view.y, view.width, view.height}, camera ? camera->background : Color::Black());
    if (camera) PlaceSprites(scene, *camera, view);

    const size_t worldEnd = im.list.commands.size();

    // ---- UI
    std::stable_sort(im.layers.begin(), im.layers.end(),
                     [](const Impl::Layer& a, const Impl::Layer& b) { return a.order < b.order; });
    const std::vector<Impl::Layer> layers = im.layers;  // a layer may remove itself while drawing
    Painter painter(*this);
    for (const Impl::Layer& l : layers) {
        im.clips.clear();
        im.list.Clip(viewPx);
        if (l.layer)
            l.layer->Draw(painter);
        else if (l.draw)
            l.draw(painter);
    }

    im.cache.EvictText();
    im.cache.EvictScaled();
    im.strips.Evict(im.cache.frames);
    const std::vector<Handle> dropped = im.cache.EvictUploads();
    for (Handle h : dropped)
        if (auto* texture = dynamic_cast<Texture*>(Registry::Resolve(h))) {
            const SDL_Surface* was = AssetMedia::Pixels(*texture);
            const size_t before = was ? static_cast<size_t>(was->pitch) * was->h : 0;
            assets_.ReleaseRasterScale(*texture);
            const SDL_Surface* now = AssetMedia::Pixels(*texture);
            const size_t after = now ? static_cast<size_t>(now->pitch) * now->h : 0;
            if (after < before) im.cache.freedBytes += before - after;
        }
    // Art drawn larger than its raster gets a finer one from the next frame on.
    for (const auto& [texture, scale] : im.wanted)
        if (scale > texture->RasterScale() * 1.15f) assets_.EnsureRasterScale(*texture, scale);
    im.wanted.clear();
    im.cache.ReturnFreedMemoryPastThreshold();
    if (im.software) im.tinted.Prepare(im.list, worldEnd, im.cache, im.sdl);  // the UI's

    // ---- output
    const bool forced = (window_ && window_->TakeDirty()) || w != im.lastWidth || h != im.lastHeight;
    im.lastWidth = w;
    im.lastHeight = h;
    const bool partial = im.partial && im.software;
    if (window_ && !partial) {
        const CommandList::Fingerprints prints =
            im.list.Fingerprint(mapping_, im.cache.textureGeneration, worldEnd);
        stats_.worldChanged = im.NoteWorld(prints.world);
        const uint64_t fingerprint = prints.frame;
        if (skipUnchanged_ && !forced && !capture && im.haveFingerprint &&
            fingerprint == im.lastFingerprint) {
            stats_.skipped = true;
            return;
        }
        im.lastFingerprint = fingerprint;
        im.haveFingerprint = true;
    }
    SDL_RenderSetClipRect(im.sdl, nullptr);
    SDL_SetRenderDrawColor(im.sdl, 0, 0, 0, 255);
    im.drawCalls = 0;
    im.direct = im.output.target;
    if (!im.direct && im.software && window_) im.direct = SDL_GetWindowSurface(window_->Native());
    std::optional<std::vector<SDL_Rect>> regions;  // none: the whole frame
    // A screen of thousands of commands that keeps changing nearly everywhere
    // (a big horde) is drawn whole for a few frames without describing and
    // comparing its commands, which would only find that most of it changed
    // again. A single big change (a backdrop stepping a pixel) does not count.
    const bool described = partial && im.wholeFrames == 0;
    if (partial && !described) {
        --im.wholeFrames;
        im.redraw.Reset();
    }
    if (described) {
        im.redraw.Describe(im.list);
        stats_.worldChanged = im.NoteWorld(im.redraw.KeysHash(0, worldEnd));
        if (im.redraw.haveLast && !forced) {
            regions = im.redraw.Changes(w, h);
            im.busyInARow = regions ? 0 : im.busyInARow + 1;
            if (im.busyInARow >= Impl::kBusyInARow && im.list.commands.size() >= Impl::kBusyCommands)
                im.wholeFrames = Impl::kWholeFramesAfterBusy;
        }
        if (regions && regions->empty() && (!skipUnchanged_ || capture)) regions.reset();
        if (regions && regions->empty()) {
            im.redraw.Remember();
            stats_.skipped = true;
            return;
        }
    }
    if (regions) {
        stats_.regions = static_cast<int>(regions->size());
        SDL_SetRenderDrawBlendMode(im.sdl, SDL_BLENDMODE_NONE);
        // An opaque background over the whole view paints every pixel of it
        // first: only what reaches into the letterbox bars needs black.
        const bool painted =
            im.list.commands.size() > 1 && im.list.commands[1].kind == DrawCommand::Kind::Fill &&
            im.list.commands[1].color.a == 255 && im.list.commands[1].dst.x == static_cast<float>(viewPx.x) &&
            im.list.commands[1].dst.y == static_cast<float>(viewPx.y) &&
            im.list.commands[1].dst.w == static_cast<float>(viewPx.w) &&
            im.list.commands[1].dst.h == static_cast<float>(viewPx.h);
        for (const SDL_Rect& r : *regions) {
            SDL_RenderSetClipRect(im.sdl, &r);
            SDL_Rect inside;
            const bool covered =
                painted && SDL_IntersectRect(&r, &viewPx, &inside) && SDL_RectEquals(&inside, &r);
            if (!covered) SDL_RenderFillRect(im.sdl, &r);  // letterbox black under whatever is drawn there
            im.Play(&r);
        }
    } else if (im.software) {
        // Software pixels persist: only the letterbox bars need clearing, the
        // background fill covers the rest.
        const SDL_Rect bars[4] = {{0, 0, w, viewPx.y},
                                  {0, viewPx.y + viewPx.h, w, h - viewPx.y - viewPx.h},
                                  {0, viewPx.y, viewPx.x, viewPx.h},
                                  {viewPx.x + viewPx.w, viewPx.y, w - viewPx.x - viewPx.w, viewPx.h}};
        SDL_SetRenderDrawBlendMode(im.sdl, SDL_BLENDMODE_NONE);
        for (const SDL_Rect& b : bars)
            if (b.w > 0 && b.h > 0) SDL_RenderFillRect(im.sdl, &b);
        im.Play();
    } else {
        SDL_RenderClear(im.sdl);
        im.Play();
    }
    SDL_RenderSetClipRect(im.sdl, nullptr);
    SDL_RenderFlush(im.sdl);
    stats_.drawCalls = im.drawCalls;
    if (described) {
        im.redraw.Remember();
        im.redraw.haveLast = true;
    }

    auto save = [this](const std::filesystem::path& path) {
        SDL_Surface* shot = nullptr;
        if (impl_->output.target) {
            shot = impl_->output.target;
        } else {
            const int ow = static_cast<int>(mapping_.target.x), oh = static_cast<int>(mapping_.target.y);
            shot = SDL_CreateRGBSurfaceWithFormat(0, ow, oh, 32, SDL_PIXELFORMAT_ARGB8888);
            if (shot && SDL_RenderReadPixels(impl_->sdl, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                             shot->pitch) != 0) {
                SDL_FreeSurface(shot);
                shot = nullptr;
            }
        }
        const bool ok = shot && IMG_SavePNG(shot, path.string().c_str()) == 0;
        if (ok) {
            ++screenshotsWritten_;
            Log::Info("Screenshot written to " + path.string());
        } else {
            ++screenshotsFailed_;
            Log::Error("Screenshot " + path.string() + " cannot be written: " + IMG_GetError());
        }
        if (shot && shot != impl_->output.target) SDL_FreeSurface(shot);
        return ok;
    };
    if (im.screenshotNext) {
        save(*im.screenshotNext);
        im.screenshotNext.reset();
    }
    for (auto it = im.screenshotAt.begin(); it != im.screenshotAt.end();) {
        if (it->first == scene.Time().frame) {
            save(it->second);
            it = im.screenshotAt.erase(it);
        } else {
            ++it;
        }
    }
    if (window_ && regions && !regions->empty() && im.direct)
        SDL_UpdateWindowSurfaceRects(window_->Native(), regions->data(), static_cast<int>(regions->size()));
    else if (window_)
        SDL_RenderPresent(im.sdl);
}

void Renderer::SetSpriteAtlas(bool on) {
    impl_->atlas.enabled = on;
}

void Renderer::SetPartialRedraw(bool partial) {
    impl_->partial = partial;
    impl_->redraw.Reset();
}

RenderCacheStats Renderer::CacheStats() const {
    RenderCacheStats s;
    s.uploads = impl_->cache.textures.size();
    for (const auto& [k, c] : impl_->cache.textures) s.uploadBytes += c.bytes;
    s.labels = impl_->cache.text.size();
    s.labelBytes = impl_->cache.textBytes;
    s.copies = impl_->cache.Copies();
    s.copyBytes = impl_->cache.scaledBytes;
    s.composed = impl_->strips.Count() + impl_->tinted.Count();
    s.composedBytes = impl_->strips.Bytes() + impl_->tinted.Bytes();
    s.atlasPages = impl_->atlas.Pages();
    s.atlasBytes = s.atlasPages * SpriteAtlas::kPageSize * SpriteAtlas::kPageSize * 4;
    s.atlasRestarts = impl_->atlas.restarts;
    return s;
}

PixelImage Renderer::ReadPixels() const {
    PixelImage img;
    SDL_Surface* target = impl_->output.target;
    if (!target) return img;
    img.width = target->w;
    img.height = target->h;
    img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
    for (int y = 0; y < img.height; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(target->pixels) + y * target->pitch);
        for (int x = 0; x < img.width; ++x) {
            const Uint32 p = row[x];
            img.pixels[static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)] = {
                static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                static_cast<uint8_t>(p >> 24)};
        }
    }
    return img;
}

bool Renderer::Screenshot(const std::filesystem::path& png) {
    if (!impl_->output.target) {
        impl_->screenshotNext = png;
        impl_->haveFingerprint = false;
        return true;
    }
    if (IMG_SavePNG(impl_->output.target, png.string().c_str()) != 0) {
        ++screenshotsFailed_;
        Log::Error("Screenshot " + png.string() + " cannot be written: " + IMG_GetError());
        return false;
    }
    ++screenshotsWritten_;
    Log::Info("Screenshot written to " + png.string());
    return true;
}

void Renderer::ScreenshotAtFrame(uint64_t frame, std::filesystem::path png) {
    impl_->screenshotAt.emplace_back(frame, std::move(png));
}

}  // namespace engine
