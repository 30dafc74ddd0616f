#include "platform/render/assets.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"

#ifndef HF_CONTENT_DIR
#define HF_CONTENT_DIR "content"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr int kPlaceholderSize = 64;
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/dejavu";

// Everything is kept as ARGB8888, the software renderer's own format, so
// uploads never convert.
SDL_Surface* ToArgb(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_ARGB8888) return s;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return converted;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The declared size of an SVG: width/height attributes, else the viewBox.
bool SvgSize(const std::string& text, Vec2& size) {
    const size_t open = text.find("<svg");
    if (open == std::string::npos) return false;
    const size_t close = text.find('>', open);
    const std::string tag = text.substr(open, close == std::string::npos ? std::string::npos : close - open);
    auto attribute = [&tag](const char* name) -> std::string {
        const std::regex re(std::string("\\s") + name + "\\s*=\\s*[\"']([^\"']*)[\"']");
        std::smatch m;
        return std::regex_search(tag, m, re) ? m[1].str() : std::string();
    };
    const std::string w = attribute("width"), h = attribute("height");
    if (!w.empty() && !h.empty() && w.find('%') == std::string::npos && h.find('%') == std::string::npos) {
        size = {std::strtof(w.c_str(), nullptr), std::strtof(h.c_str(), nullptr)};
        if (size.x > 0.0f && size.y > 0.0f) return true;
    }
    const std::string box = attribute("viewBox");
    float x = 0, y = 0, bw = 0, bh = 0;
    std::istringstream in(box);
    for (float* v : {&x, &y, &bw, &bh}) {
        in >> *v;
        if (in.peek() == ',') in.get();
    }
    if (bw > 0.0f && bh > 0.0f) {
        size = {bw, bh};
        return true;
    }
    return false;
}

// A file cut short keeps its opening tag (so its size reads) but loses the
// drawing and the closing tag: nothing would be drawn, without a word.
bool SvgComplete(const std::string& text) {
    return text.rfind("</svg>") != std::string::npos;
}

// A WAV whose RIFF header promises more bytes than the file holds was cut
// short; SDL plays what is left (often nothing) without complaint.
bool WavCutShort(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) return false;
    std::ifstream in(file, std::ios::binary);
    unsigned char head[8] = {};
    if (!in.read(reinterpret_cast<char*>(head), sizeof head) || std::memcmp(head, "RIFF", 4) != 0)
        return false;
    const uint64_t promised =
        8 + (uint64_t{head[4]} | uint64_t{head[5]} << 8 | uint64_t{head[6]} << 16 | uint64_t{head[7]} << 24);
    return size < promised;
}

fs::path FirstExisting(std::initializer_list<fs::path> candidates) {
    std::error_code ec;
    for (const fs::path& p : candidates)
        if (!p.empty() && fs::is_regular_file(p, ec)) return p;
    return {};
}

size_t Utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

// ---------------------------------------------------------------- assets

Texture::~Texture() {
    SDL_FreeSurface(surface_);
}

AssetState Texture::State() const {
    if (placeholder_) return AssetState::Failed;
    return owed_ || !surface_ ? AssetState::Loading : AssetState::Ready;
}

Vec2 Texture::PixelSize() const {
    if (!surface_) return {};
    return {static_cast<float>(surface_->w), static_cast<float>(surface_->h)};
}

AssetState Font::State() const {
    if (placeholder_) return AssetState::Failed;
    return faces_.empty() ? AssetState::Loading : AssetState::Ready;
}

AssetState Font::Open() const {
    Face(36, false);
    return State();
}

Font::~Font() {
    for (auto& [key, face] : faces_) TTF_CloseFont(face);
}

// ---------------------------------------------------------------- fonts

_TTF_Font* Font::Face(int pixelSize, bool bold) const {
    if (placeholder_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const int key = pixelSize * 2 + (bold ? 1 : 0);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        Log::Warning(std::string("Text cannot be drawn: ") + TTF_GetError());
        placeholder_ = true;
        return nullptr;
    }
    const fs::path& file = bold && !bold_.empty() ? bold_ : regular_;
    TTF_Font* face = TTF_OpenFont(file.string().c_str(), pixelSize);
    if (!face) {
        Log::Warning("Font " + file.string() + " cannot be opened (" + TTF_GetError() +
                     "); text is not drawn");
        placeholder_ = true;
        return nullptr;
    }
    if (bold && bold_.empty()) {
        TTF_SetFontStyle(face, TTF_STYLE_BOLD);  // synthesised, as there is no bold file
        if (!boldWarned_) Log::Debug("Font " + name_ + " has no bold file; bold is synthesised");
        boldWarned_ = true;
    }
    TTF_SetFontHinting(face, TTF_HINTING_LIGHT);
    faces_.emplace(key, face);
    return face;
}

float Font::LineWidth(std::string_view line, float size, bool bold) const {
    if (line.empty()) return 0.0f;
    TTF_Font* face = Face(static_cast<int>(std::lround(size)), bold);
    if (!face) return 0.55f * size * static_cast<float>(Utf8Length(line));
    std::string key = std::to_string(std::lround(size)) + (bold ? "b" : "r");
    key += line;
    if (auto it = widths_.find(key); it != widths_.end())
        return it->second * size / std::max(1.0f, std::round(size));
    int w = 0, h = 0;
    TTF_SizeUTF8(face, key.c_str() + (key.size() - line.size()), &w, &h);
    if (widths_.size() > 4096) widths_.clear();  // a bound, not an LRU: labels that matter come back at once
    widths_.emplace(std::move(key), static_cast<float>(w));
    return static_cast<float>(w) * size / std::max(1.0f, std::round(size));
}

float Font::LineHeight(float size, bool bold, float lineSpacing) const {
    TTF_Font* face = Face(static_cast<int>(std::lround(size)), bold);
    const float skip =
        face ? static_cast<float>(TTF_FontLineSkip(face)) * size / std::max(1.0f, std::round(size))
             : size * 1.17f;
    return skip * lineSpacing;
}

std::vector<std::string> Font::BreakLines(std::string_view text, float size, bool bold,
                                          float wrapWidth) const {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view paragraph =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        if (wrapWidth <= 0.0f || LineWidth(paragraph, size, bold) <= wrapWidth) {
            lines.emplace_back(paragraph);
        } else {
            // Greedy: as many words as fit; a word wider than the line is cut by characters.
            std::string line;
            size_t i = 0;
            while (i <= paragraph.size()) {
                size_t end = paragraph.find(' ', i);
                if (end == std::string_view::npos) end = paragraph.size();
                const std::string_view word = paragraph.substr(i, end - i);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                if (LineWidth(candidate, size, bold) <= wrapWidth) {
                    line = std::move(candidate);
                } else {
                    if (!line.empty()) lines.push_back(std::move(line));
                    line.clear();
                    std::string piece;
                    for (size_t k = 0; k < word.size();) {
                        size_t len = 1;
                        while (k + len < word.size() &&
                               (static_cast<unsigned char>(word[k + len]) & 0xC0) == 0x80)
                            ++len;
                        std::string next = piece + std::string(word.substr(k, len));
                        if (!piece.empty() && LineWidth(next, size, bold) > wrapWidth) {
                            lines.push_back(std::move(piece));
                            piece = std::string(word.substr(k, len));
                        } else {
                            piece = std::move(next);
                        }
                        k += len;
                    }
                    line = std::move(piece);
                }
                i = end + 1;
            }
            lines.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

TextMetrics Font::Measure(std::string_view text, float size, bool bold, float wrapWidth,
                          float lineSpacing) const {
    TextMetrics m;
    const std::vector<std::string> lines = BreakLines(text, size, bold, wrapWidth);
    m.lines = static_cast<int>(lines.size());
    m.lineHeight = LineHeight(size, bold, lineSpacing);
    for (const std::string& l : lines) m.size.x = std::max(m.size.x, LineWidth(l, size, bold));
    TTF_Font* face = Face(static_cast<int>(std::lround(size)), bold);
    const float last =
        face ? static_cast<float>(TTF_FontHeight(face)) * size / std::max(1.0f, std::round(size))
             : size * 1.17f;
    m.size.y = m.lines > 0 ? m.lineHeight * static_cast<float>(m.lines - 1) + last : 0.0f;
    return m;
}

// ---------------------------------------------------------------- the service

fs::path Assets::DefaultContentDir() {
    std::error_code ec;
    if (const char* env = std::getenv("HORDEFALL_CONTENT"); env && *env) return fs::path(env);
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = exe.parent_path();
        for (const fs::path& candidate : {dir / "content", dir / ".." / "share" / "hordefall" / "content"})
            if (fs::is_directory(candidate / "art", ec)) return candidate.lexically_normal();
    }
    return fs::path(HF_CONTENT_DIR);
}

Assets::Assets(fs::path contentDir) : contentDir_(std::move(contentDir)) {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::Warning(std::string("Fonts are not available: ") + TTF_GetError());
    const uint8_t white[4 * 4 * 4] = {
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    };
    AddTexture(std::string(kWhite), 4, 4, white);
}

Assets::~Assets() {
    // Faces must close before the library does.
    sprites_.clear();
    fonts_.clear();
    textures_.clear();
    clips_.clear();
    if (ttfReady_) TTF_Quit();
}

void Assets::Fail(std::string message) {
    Log::Warning(message);
    errors_.push_back(std::move(message));
}

void Assets::MakePlaceholderPixels(Texture& t) {
    SDL_FreeSurface(t.surface_);
    t.surface_ =
        SDL_CreateRGBSurfaceWithFormat(0, kPlaceholderSize, kPlaceholderSize, 32, SDL_PIXELFORMAT_ARGB8888);
    t.size_ = {static_cast<float>(kPlaceholderSize), static_cast<float>(kPlaceholderSize)};
    t.rasterScale_ = 1.0f;
    t.placeholder_ = true;
    t.owed_ = false;
    if (!t.surface_) return;
    // Magenta with a dark checker: impossible to mistake for real art.
    auto* px = static_cast<Uint32*>(t.surface_->pixels);
    const int pitch = t.surface_->pitch / 4;
    for (int y = 0; y < kPlaceholderSize; ++y)
        for (int x = 0; x < kPlaceholderSize; ++x)
            px[y * pitch + x] = ((x / 16 + y / 16) % 2) ? 0xFFFF00FFu : 0xFF400040u;
}

bool Assets::ReadSvgSize(Texture& t) {
    Vec2 size;
    const std::string text = ReadFile(t.file_);
    if (!SvgSize(text, size)) {
        Fail("Art " + t.file_.string() +
             " is not an SVG with a size (width/height or viewBox); shown as a placeholder");
        return false;
    }
    if (!SvgComplete(text)) {
        Fail("Art " + t.file_.string() + " is cut short (no closing </svg>); shown as a placeholder");
        return false;
    }
    t.size_ = size;
    t.rasterScale_ = rasterScale_;
    t.owed_ = true;
    return true;
}

bool Assets::Rasterise(Texture& t, float scale) {
    t.owed_ = false;
    SDL_Surface* surface = nullptr;
    const std::string file = t.file_.string();
    if (t.svg_) {
        const std::string text = ReadFile(t.file_);
        Vec2 size;
        if (text.empty() || !SvgSize(text, size)) {
            Fail("Art " + file +
                 " is not an SVG with a size (width/height or viewBox); shown as a placeholder");
            return false;
        }
        const int w = std::max(1, static_cast<int>(std::lround(size.x * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(size.y * scale)));
        SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
        surface = ToArgb(IMG_LoadSizedSVG_RW(rw, w, h));
        SDL_RWclose(rw);
        if (!surface) {
            Fail("Art " + file + " cannot be read (" + IMG_GetError() + "); shown as a placeholder");
            return false;
        }
        t.size_ = size;
        t.rasterScale_ = static_cast<float>(surface->h) / size.y;
    } else {
        surface = ToArgb(IMG_Load(file.c_str()));
        if (!surface) {
            Fail("Art " + file + " cannot be read (" + IMG_GetError() + "); shown as a placeholder");
            return false;
        }
        t.size_ = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
        t.rasterScale_ = 1.0f;
    }
    SDL_FreeSurface(t.surface_);
    t.surface_ = surface;
    t.placeholder_ = false;
    ++t.version_;
    return true;
}

Texture* Assets::LoadTexture(std::string_view name, bool* failed) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second.get();
    auto t = std::make_unique<Texture>();
    t->name_ = std::string(name);
    const fs::path art = contentDir_ / "art";
    t->file_ = FirstExisting({art / (t->name_ + ".svg"), art / (t->name_ + ".png")});
    t->svg_ = t->file_.extension() == ".svg";
    bool ok = false;
    if (t->file_.empty())
        Fail("Art " + (art / (t->name_ + ".svg")).string() + " (or .png) is missing; shown as a placeholder");
    else if (t->svg_)
        ok = ReadSvgSize(*t);  // the pixels come when it is first drawn or preloaded
    else
        ok = Rasterise(*t, rasterScale_);
    if (!ok) MakePlaceholderPixels(*t);
    if (failed) *failed = !ok;
    Texture* raw = t.get();
    textures_.emplace(t->name_, std::move(t));
    return raw;
}

Texture* Assets::GetTexture(std::string_view name) {
    return LoadTexture(name, nullptr);
}

void Assets::ApplySpriteSettings(Sprite& s, const fs::path& json) {
    std::error_code ec;
    if (!fs::is_regular_file(json, ec)) return;
    try {
        const nlohmann::json j = nlohmann::json::parse(ReadFile(json));
        if (j.contains("pivot")) s.pivot_ = {j["pivot"].at(0).get<float>(), j["pivot"].at(1).get<float>()};
        if (j.contains("pixelsPerUnit")) s.pixelsPerUnit_ = std::max(0.001f, j["pixelsPerUnit"].get<float>());
        if (j.contains("border")) {
            const auto& b = j["border"];
            s.border_ = {b.at(0).get<float>(), b.at(1).get<float>(), b.at(2).get<float>(),
                         b.at(3).get<float>()};
        }
    } catch (const std::exception& e) {
        Fail("Sprite settings " + json.string() + " are malformed (" + e.what() + "); defaults are used");
    }
}

Sprite* Assets::FindSprite(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

Sprite* Assets::GetSprite(std::string_view name) {
    if (Sprite* s = FindSprite(name)) return s;
    Texture* t = GetTexture(name);
    auto s = std::make_unique<Sprite>();
    s->name_ = std::string(name);
    s->texture_ = t;
    s->source_ = {0.0f, 0.0f, t->size_.x, t->size_.y};
    if (!t->placeholder_) ApplySpriteSettings(*s, contentDir_ / "art" / (s->name_ + ".json"));
    Sprite* raw = s.get();
    sprites_.emplace(s->name_, std::move(s));
    return raw;
}

Sprite& Assets::AddSprite(std::string name, std::string_view texture, Rect sourcePixels, Vec2 pivot,
                          float pixelsPerUnit, SpriteBorder border) {
    auto s = std::make_unique<Sprite>();
    s->name_ = name;
    s->texture_ = GetTexture(texture);
    s->source_ =
        s->texture_->placeholder_ ? Rect{0, 0, s->texture_->size_.x, s->texture_->size_.y} : sourcePixels;
    s->pivot_ = pivot;
    s->pixelsPerUnit_ = std::max(0.001f, pixelsPerUnit);
    s->border_ = border;
    Sprite* raw = s.get();
    sprites_[std::move(name)] = std::move(s);  // replaces: the old one's Refs go empty
    return *raw;
}

Texture& Assets::AddTexture(std::string name, int width, int height, const uint8_t* rgba) {
    auto t = std::make_unique<Texture>();
    t->name_ = name;
    t->size_ = {static_cast<float>(width), static_cast<float>(height)};
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32,
                                                          width * 4, SDL_PIXELFORMAT_RGBA32);
    t->surface_ = src ? SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(src);
    if (!t->surface_) MakePlaceholderPixels(*t);
    Texture* raw = t.get();
    textures_[std::move(name)] = std::move(t);
    return *raw;
}

Font* Assets::GetFont(std::string_view name) {
    if (auto it = fonts_.find(name); it != fonts_.end()) return it->second.get();
    auto f = std::make_unique<Font>();
    f->name_ = std::string(name);
    const fs::path own = contentDir_ / "fonts", system = kSystemFontDir;
    f->regular_ = FirstExisting({own / (f->name_ + ".ttf"), system / (f->name_ + ".ttf")});
    f->bold_ = FirstExisting({own / (f->name_ + "-Bold.ttf"), system / (f->name_ + "-Bold.ttf")});
    if (f->regular_.empty()) {
        Fail("Font " + (own / (f->name_ + ".ttf")).string() + " is missing (also looked in " +
             system.string() + "); text is measured but not drawn");
        f->placeholder_ = true;
    } else if (!ttfReady_) {
        f->placeholder_ = true;
    }
    Font* raw = f.get();
    fonts_.emplace(f->name_, std::move(f));
    return raw;
}

AudioClip* Assets::GetClip(std::string_view name) {
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    auto c = std::make_unique<AudioClip>();
    c->name_ = std::string(name);
    const fs::path sounds = contentDir_ / "sounds";
    const fs::path music = contentDir_ / "music" / (c->name_ + ".ogg");
    c->file_ = FirstExisting({sounds / (c->name_ + ".wav"), sounds / (c->name_ + ".ogg"), music});
    c->streamed_ = !c->file_.empty() && c->file_ == music;
    if (c->file_.empty()) {
        Fail("Sound " + (sounds / (c->name_ + ".wav")).string() + " is missing; it plays as silence");
        c->placeholder_ = true;
    } else if (c->file_.extension() == ".ogg") {
        // The length comes from the file itself, so it is known without a device.
        const double length = OggVorbisLength(c->file_);
        if (length >= 0.0) {
            c->length_ = static_cast<float>(length);
        } else {
            Fail("Sound " + c->file_.string() + " is not Ogg Vorbis; it plays as silence");
            c->placeholder_ = true;
        }
    } else {
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 bytes = 0;
        if (WavCutShort(c->file_)) {
            Fail("Sound " + c->file_.string() + " is cut short; it plays as silence");
            c->placeholder_ = true;
        } else if (SDL_LoadWAV(c->file_.string().c_str(), &spec, &buffer, &bytes)) {
            const int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * std::max<int>(1, spec.channels);
            c->length_ =
                spec.freq > 0 ? static_cast<float>(bytes) / static_cast<float>(frame * spec.freq) : 0.0f;
            SDL_FreeWAV(buffer);
            if (bytes == 0) {
                Fail("Sound " + c->file_.string() + " holds no sound; it plays as silence");
                c->placeholder_ = true;
            }
        } else {
            Fail("Sound " + c->file_.string() + " cannot be read (" + SDL_GetError() +
                 "); it plays as silence");
            c->placeholder_ = true;
        }
    }
    if (!c->placeholder_ && !c->streamed_) ApplyClipSettings(*c, sounds / (c->name_ + ".json"));
    AudioClip* raw = c.get();
    clips_.emplace(c->name_, std::move(c));
    return raw;
}

void Assets::ApplyClipSettings(AudioClip& c, const fs::path& json) {
    std::error_code ec;
    if (!fs::is_regular_file(json, ec)) return;
    try {
        const nlohmann::json j = nlohmann::json::parse(ReadFile(json));
        ClipSettings& s = c.settings_;
        if (j.contains("pitch")) s.pitch = std::clamp(j["pitch"].get<float>(), 0.0f, 0.5f);
        if (j.contains("volume")) s.volume = std::clamp(j["volume"].get<float>(), 0.0f, 1.0f);
        if (j.contains("voices")) s.voices = std::clamp(j["voices"].get<int>(), 0, 64);
    } catch (const std::exception& e) {
        Fail("Sound settings " + json.string() + " are malformed (" + e.what() + "); defaults are used");
    }
}

Object* Assets::Resolve(std::string_view kind, std::string_view name) {
    if (kind == "sprite") return GetSprite(name);
    if (kind == "texture") return GetTexture(name);
    if (kind == "clip") return GetClip(name);
    if (kind == "font") return GetFont(name);
    return nullptr;
}

void Assets::SetRasterScale(float scale) {
    if (!std::isfinite(scale)) return;
    scale = std::clamp(scale, 0.25f, 4.0f);
    if (std::abs(scale / rasterScale_ - 1.0f) <= 0.1f) return;
    rasterScale_ = scale;
    // The old pixels stay drawable until the new ones are made.
    for (auto& [name, t] : textures_)
        if (t->svg_ && !t->placeholder_) t->owed_ = true;
}

void Assets::Realise(const Texture& texture) {
    auto it = textures_.find(texture.Name());
    if (it == textures_.end() || it->second.get() != &texture || !it->second->owed_) return;
    Texture& t = *it->second;
    if (!Rasterise(t, rasterScale_)) {
        MakePlaceholderPixels(t);
        ++t.version_;
    }
}

void Assets::EnsureRasterScale(const Texture& texture, float scale) {
    auto it = textures_.find(texture.Name());
    if (it == textures_.end() || it->second.get() != &texture) return;
    Texture& t = *it->second;
    if (!t.svg_ || t.placeholder_ || !std::isfinite(scale)) return;
    // Bounded by a sane texture size and a pixel budget (16 MiB of RGBA), so a
    // huge close-up cannot eat the memory: big art such as a map's floor stays
    // at its usual raster and is drawn a little softer instead.
    constexpr float kCloseUpPixels = 4.0f * 1024.0f * 1024.0f;
    const float area = std::max(1.0f, t.size_.x * t.size_.y);
    scale = std::min({scale, 4.0f, 4096.0f / std::max(1.0f, std::max(t.size_.x, t.size_.y)),
                      std::sqrt(kCloseUpPixels / area)});
    if (scale <= t.rasterScale_ * 1.15f) return;  // near enough: no new raster for small changes
    Rasterise(t, scale);
}

void Assets::ReleaseRasterScale(const Texture& texture) {
    auto it = textures_.find(texture.Name());
    if (it == textures_.end() || it->second.get() != &texture) return;
    Texture& t = *it->second;
    if (!t.svg_ || t.placeholder_ || t.rasterScale_ <= rasterScale_ * 1.15f) return;
    Rasterise(t, rasterScale_);
}

size_t Assets::RasterBytes() const {
    size_t bytes = 0;
    for (const auto& [name, t] : textures_)
        if (t->surface_)
            bytes += static_cast<size_t>(t->surface_->pitch) * static_cast<size_t>(t->surface_->h);
    return bytes;
}

std::vector<AssetJob> Assets::ContentJobs() const {
    std::vector<AssetJob> jobs;
    std::error_code ec;
    auto scan = [&](const fs::path& dir, std::initializer_list<const char*> extensions, const char* kind,
                    bool skipBold) {
        std::vector<std::string> names;
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const fs::path& p = it->path();
            const std::string ext = p.extension().string();
            if (std::none_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; }))
                continue;
            std::string stem = p.lexically_relative(dir).replace_extension().generic_string();
            if (skipBold && stem.ends_with("-Bold")) continue;
            names.push_back(std::move(stem));
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());  // a.svg and a.png: one texture
        for (std::string& n : names) jobs.push_back({kind, std::move(n)});
    };
    scan(contentDir_ / "art", {".svg", ".png"}, "sprite", false);
    jobs.push_back({"font", std::string(kDefaultFont)});
    scan(contentDir_ / "fonts", {".ttf"}, "font", true);
    scan(contentDir_ / "sounds", {".wav", ".ogg"}, "clip", false);
    scan(contentDir_ / "music", {".ogg"}, "clip", false);
    std::erase_if(jobs, [first = true](const AssetJob& j) mutable {
        if (j.kind != "font" || j.name != kDefaultFont) return false;
        return !std::exchange(first, false);  // the default font may also sit in content/fonts
    });
    return jobs;
}

std::vector<std::string> Assets::LoadJob(const AssetJob& job) {
    const size_t errorsBefore = errors_.size();
    if (job.kind == "sprite") {
        Realise(GetSprite(job.name)->GetTexture());
    } else if (job.kind == "font") {
        Font* f = GetFont(job.name);
        f->Open();  // opening a size proves the file
        if (f->IsPlaceholder() && errors_.size() == errorsBefore)
            errors_.push_back("Font " + job.name + " cannot be used; text is measured but not drawn");
    } else {
        GetClip(job.name)->Chunk();  // the samples too, when there is a device to play them
    }
    return {errors_.begin() + static_cast<std::ptrdiff_t>(errorsBefore), errors_.end()};
}

LoadReport Assets::LoadAll(const std::function<void(const LoadProgress&)>& progress) {
    const std::vector<AssetJob> jobs = ContentJobs();
    LoadReport report;
    LoadProgress p;
    p.total = jobs.size();
    for (const AssetJob& job : jobs) {
        std::vector<std::string> errors = LoadJob(job);
        ++p.done;
        p.kind = job.kind;
        p.name = job.name;
        p.failed = !errors.empty();
        if (p.failed)
            report.errors.insert(report.errors.end(), errors.begin(), errors.end());
        else
            ++report.loaded;
        if (progress) progress(p);
    }
    return report;
}

}  // namespace engine
