/*
 * Draws the app's draw lists through SDL, into a window or a memory surface, and supplies input,
 * sound and sprite sizes. Create builds the state in dependency order and the destructor of that
 * state takes it down in reverse, even when it is half built. Present advances a frame counter
 * that drives both caches: sprite files of the data folder are checked again once per frame, and
 * text textures expire when unused. Text goes from font name to face, to laid-out lines, to one
 * texture per label, and is then drawn as triangles like the sprites.
 */
#include "platform/sdl/SdlBackend.h"

#include "platform/sdl/LegacyDevanagari.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace tp {
namespace {

// Sprite and sound names are plain file names of their folder, never paths.
bool IsPlainName(std::string_view name) {
    // The explicit length 3 is needed because the set contains a NUL, which would otherwise end
    // the literal. A NUL in a name would cut the path short at c_str(). Two dots are refused
    // anywhere, so "a..b" fails as well as "../b".
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

SDL_Color ToSdl(Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// A label's font name resolved to a font file and how to shape its texts.
struct FontFace {
    std::string file;
    // Applied by SDL_ttf on top of the file's own look. It is bold for "hindi-bold" with the
    // Unicode font, where one file serves both weights; the DejaVu faces have bold files of their
    // own.
    int style = TTF_STYLE_NORMAL;
    bool legacyHindi = false;  // texts are legacy 8-bit Devanagari, drawn through Unicode with "Deva" shaping
};

// Font names of the labels to Debian's font files. The game's Hindi captions are in a legacy 8-bit font encoding
// that no Debian font carries: "hindi" turns them into Unicode for a Devanagari font, or, without one, gets a
// DejaVu face of its own to keep the switch visible.
FontFace ResolveFont(const BackendOptions& options, const std::string& name) {
    static const std::map<std::string, std::string> files = {
        {"english", "DejaVuSans.ttf"},          {"english-bold", "DejaVuSans-Bold.ttf"},
        {"hindi", "DejaVuSerif.ttf"},           {"hindi-bold", "DejaVuSerif-Bold.ttf"},
        {"condensed", "DejaVuSansCondensed.ttf"}, {"condensed-bold", "DejaVuSansCondensed-Bold.ttf"},
        {"mono", "DejaVuSansMono.ttf"},
    };
    bool hindi = name == "hindi" || name == "hindi-bold";
    // The error_code overload keeps a missing or unreadable path from throwing; it simply counts
    // as no Devanagari font.
    std::error_code ec;
    if (hindi && !options.devanagariFont.empty() && std::filesystem::is_regular_file(options.devanagariFont, ec))
        return {options.devanagariFont, name == "hindi-bold" ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL, true};
    auto it = files.find(name);
    // An unknown name still gets a usable face. Whether the file exists is not checked here; a
    // failure shows when Fonts::Get opens it.
    std::string file = it != files.end() ? it->second : "DejaVuSans.ttf";
    // A name that is itself a font file of the folder (no path parts) is used as it is.
    if (it == files.end() && name.find('/') == std::string::npos && name.ends_with(".ttf")) file = name;
    return {options.fontDir + "/" + file};
}

// Owns the open fonts and hands out borrowed pointers, so it must outlive the text cache and be
// destroyed before TTF_Quit. It keeps a reference to the options, which therefore must stay at
// their address.
class Fonts {
public:
    explicit Fonts(const BackendOptions& options) : options_(options) {}
    ~Fonts() {
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
    }
    // Resolved once per name, so a font file installed later is not noticed. The reference stays
    // valid while other names are added, because std::map does not move its elements.
    const FontFace& Face(const std::string& name) {
        auto it = faces_.find(name);
        if (it == faces_.end()) it = faces_.emplace(name, ResolveFont(options_, name)).first;
        return it->second;
    }
    TTF_Font* Get(const std::string& name, int pixels) {
        // Clamped before the key is built, so sizes 1 and 4 share one open font.
        pixels = std::clamp(pixels, 4, 400);
        auto key = std::make_pair(name, pixels);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        const FontFace& face = Face(name);
        TTF_Font* font = TTF_OpenFont(face.file.c_str(), pixels);
        if (!font) std::fprintf(stderr, "font %s: %s\n", name.c_str(), TTF_GetError());
        if (font && face.style != TTF_STYLE_NORMAL) TTF_SetFontStyle(font, face.style);
        // Script and direction belong to the open font, so they are set once here and hold for
        // measuring and drawing alike. The script tag lets the shaper form conjuncts and place
        // vowel signs from text in logical order.
        if (font && face.legacyHindi) {
            TTF_SetFontScriptName(font, "Deva");
            TTF_SetFontDirection(font, TTF_DIRECTION_LTR);
        }
        // A failed open is stored as null too, so it is reported once per name and size and not
        // tried again for every label.
        fonts_[key] = font;
        return font;
    }

private:
    const BackendOptions& options_;
    std::map<std::string, FontFace> faces_;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
};

// Lays out and rasterises a text box once; kept while the label stays the same.
class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        // Added to the box's own coordinates before the box is mapped to the screen.
        Vec2 offset;  // texture's top-left in box pixels (negative when the text overflows the box)
        Vec2 size;
        std::uint64_t lastUsed = 0;
    };

    TextCache(SDL_Renderer* renderer, Fonts& fonts) : renderer_(renderer), fonts_(fonts) {}
    ~TextCache() {
        for (auto& [k, e] : entries_)
            if (e.texture) SDL_DestroyTexture(e.texture);
    }

    // Returns null when the label has nothing to draw. Such empty entries are kept as well, so an
    // empty label is not laid out again on each frame. The pointer stays valid until Evict removes
    // the entry, and the lookup itself marks the entry as used in this frame.
    const Entry* Get(const DrawCommand& cmd, std::uint64_t frame) {
        std::string key = Key(cmd, fonts_.Face(cmd.font));
        auto it = entries_.find(key);
        if (it == entries_.end()) {
            it = entries_.emplace(key, Render(cmd)).first;
            ++renders_;
        }
        it->second.lastUsed = frame;
        return it->second.texture ? &it->second : nullptr;
    }

    // Drops entries not asked for during more than 120 frames: one last used in frame 10 survives
    // frame 130 and goes in frame 131. The unsigned subtraction cannot wrap, because lastUsed is
    // taken from the same rising counter. Call it after the frame's drawing, when no Entry pointer
    // is held any more.
    void Evict(std::uint64_t frame) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (frame - it->second.lastUsed > 120) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::size_t Count() const { return entries_.size(); }
    // Counts layouts since the start, empty results included; eviction does not lower it, so a
    // label that comes back after eviction counts again.
    std::size_t Renders() const { return renders_; }

private:
    // A word with its trailing spaces, in one font and colour. The font is borrowed from Fonts.
    struct Piece {
        std::string text;
        TTF_Font* font;
        SDL_Color color;
        int width;
    };
    // The ascent is the largest of the pieces, which gives mixed sizes a common baseline. The
    // height is the largest line skip, already multiplied by the line spacing.
    struct Line {
        std::vector<Piece> pieces;
        int width = 0, ascent = 0, height = 0;
    };

    // The resolved font file and script are part of the key: the same name may draw another face.
    static std::string Key(const DrawCommand& cmd, const FontFace& face) {
        std::ostringstream k;
        // The command's own colour and its screen transform are left out on purpose: they are
        // applied when the texture is drawn, so fading or moving a label does not render it again.
        // Whatever changes the pixels must be in this key, or a stale texture is shown.
        k << cmd.font << '|' << face.file << '|' << face.style << '|' << (face.legacyHindi ? "Deva" : "") << '|' << int(cmd.alignment) << '|' << cmd.wrap << '|' << cmd.lineSpacing << '|' << cmd.bestFit << '|' << cmd.minSize << '|'
          << std::lround(cmd.boxSize.x) << 'x' << std::lround(cmd.boxSize.y);
        for (const auto& r : cmd.runs) {
            SDL_Color c = ToSdl(r.color);
            // The text's length goes before the text, so a text that itself contains separators
            // cannot be mistaken for the start of another run.
            k << '|' << std::lround(r.size) << ',' << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ','
              << int(c.a) << ':' << r.text.size() << ':' << r.text;
        }
        return k.str();
    }

    // Splits the runs into words and places them on lines, measuring with the same fonts that
    // Render draws with. Runs continue on the current line; a new line starts at a newline or,
    // with wrap on, before a word that would pass the box's right edge.
    std::vector<Line> Layout(const DrawCommand& cmd) {
        // One line exists from the start, so lines.back() is valid even for a label without text.
        // Its height stays 0 then, which Render takes as nothing to draw.
        std::vector<Line> lines(1);
        const bool legacyHindi = fonts_.Face(cmd.font).legacyHindi;
        auto finishPiece = [](Line& line, Piece p) {
            line.width += p.width;
            line.ascent = std::max(line.ascent, TTF_FontAscent(p.font));
            line.pieces.push_back(std::move(p));
        };
        for (const auto& r : cmd.runs) {
            TTF_Font* font = fonts_.Get(cmd.font, int(std::lround(r.size)));
            // A run whose font cannot be opened is left out; the others are still laid out.
            if (!font) continue;
            // Only the drawing sees Unicode; the label keeps its legacy bytes.
            TextRun unicodeRun;
            if (legacyHindi) {
                unicodeRun = r;
                unicodeRun.text = LegacyDevanagari::ToUnicode(r.text);
            }
            const auto& run = legacyHindi ? unicodeRun : r;
            int lineSkip = int(std::lround(TTF_FontLineSkip(font) * cmd.lineSpacing));
            // A larger run joining a line raises the line's height, a smaller one leaves it. With
            // a line skip of 20 and a spacing of 1.5 the line is 30 high.
            lines.back().height = std::max(lines.back().height, lineSkip);
            SDL_Color color = ToSdl(run.color);
            // Words with their trailing spaces; a newline ends the line.
            std::size_t i = 0;
            while (i < run.text.size()) {
                if (run.text[i] == '\n') {
                    lines.emplace_back();
                    // The new line gets its height at once, so blank lines take up space: "a\n\nb"
                    // makes three lines.
                    lines.back().height = lineSkip;
                    ++i;
                    continue;
                }
                std::size_t end = run.text.find_first_of(" \n", i);
                if (end == std::string::npos) end = run.text.size();
                while (end < run.text.size() && run.text[end] == ' ') ++end;
                // The trailing spaces stay with the word. At a leading space the word consists of
                // spaces alone, and the step to end still moves i forward, so the loop ends.
                std::string word = run.text.substr(i, end - i);
                i = end;
                int w = 0, h = 0;
                TTF_SizeUTF8(font, word.c_str(), &w, &h);
                // For a word of spaces alone find_last_not_of gives npos, and npos + 1 wraps to 0,
                // which leaves an empty string.
                std::string trimmed = word.substr(0, word.find_last_not_of(' ') + 1);
                int trimmedWidth = 0;
                TTF_SizeUTF8(font, trimmed.c_str(), &trimmedWidth, &h);
                // The word is tested without its trailing spaces, since those may hang over the
                // edge. In a box 100 wide, a line of 60 takes a word of 38 even if its space would
                // bring it to 103. A word wider than the box stays whole on a line of its own, as
                // an empty line never wraps.
                if (cmd.wrap && !lines.back().pieces.empty() && lines.back().width + trimmedWidth > cmd.boxSize.x) {
                    lines.emplace_back();
                    lines.back().height = lineSkip;
                }
                finishPiece(lines.back(), {word, font, color, w});
            }
        }
        // Trailing spaces do not count for alignment.
        for (auto& line : lines) {
            if (line.pieces.empty()) continue;
            Piece& last = line.pieces.back();
            std::string trimmed = last.text.substr(0, last.text.find_last_not_of(' ') + 1);
            int w = 0, h = 0;
            TTF_SizeUTF8(last.font, trimmed.c_str(), &w, &h);
            // Takes off just the width of the spaces: a line of 103 whose last piece shrinks from
            // 43 to 38 becomes 98, the width used for centring and right alignment.
            line.width -= last.width - w;
            last.width = w;
            last.text = trimmed;
        }
        return lines;
    }

    // Both directions count: without wrap a long line fails on its width, with wrap the text
    // usually fails on the sum of its line heights.
    static bool Fits(const std::vector<Line>& lines, Vec2 box) {
        int total = 0;
        for (const auto& l : lines) {
            if (l.width > box.x) return false;
            total += l.height;
        }
        return total <= box.y;
    }

    // The lines at the largest size, in steps, at which they fit the box; at the least size when none does.
    std::vector<Line> FitToBox(const DrawCommand& cmd) {
        std::vector<Line> lines = Layout(cmd);
        DrawCommand smaller = cmd;
        // The box is unchanged throughout; just the copy's run sizes shrink, each round laying the
        // text out again because smaller words wrap elsewhere.
        while (!Fits(lines, cmd.boxSize)) {
            float largest = 0;
            for (const auto& r : smaller.runs) largest = std::max(largest, r.size);
            if (largest <= cmd.minSize || largest <= 1.0f) break;
            // Each step takes off a tenth at most, and less when that would pass the minimum: 40
            // goes to 36 and then 32.4, while 21 with a minimum of 20 uses 20/21 and lands on 20.
            // One factor serves all runs, so their proportions hold until a run reaches size 1.
            float scale = std::max(0.9f, cmd.minSize / largest);
            for (auto& r : smaller.runs) r.size = std::max(r.size * scale, 1.0f);
            lines = Layout(smaller);
        }
        return lines;
    }

    // Blends src over dst with straight, not premultiplied, alpha; both must be RGBA32, four bytes
    // per pixel with alpha last. Blending matters where neighbouring pieces overlap, as a plain
    // copy would erase the earlier glyph's edge with transparent pixels. Pixels outside dst are
    // skipped.
    static void Composite(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
        for (int y = 0; y < src->h; ++y) {
            int dy = oy + y;
            if (dy < 0 || dy >= dst->h) continue;
            const Uint8* s = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
            Uint8* d = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch;
            for (int x = 0; x < src->w; ++x) {
                int dx = ox + x;
                if (dx < 0 || dx >= dst->w) continue;
                const Uint8* sp = s + x * 4;
                Uint8* dp = d + dx * 4;
                float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
                // Dividing by the combined alpha keeps the colour pure: white at alpha 0.5 on an
                // empty pixel gives alpha 0.5 and still full white, not grey. Where both are
                // transparent there is nothing to divide by, so the pixel is skipped.
                float oa = sa + da * (1 - sa);
                if (oa <= 0) continue;
                for (int c = 0; c < 3; ++c)
                    dp[c] = Uint8(std::lround((sp[c] * sa + dp[c] * da * (1 - sa)) / oa));
                dp[3] = Uint8(std::lround(oa * 255));
            }
        }
    }

    // Draws the lines onto a canvas in memory and turns that into one texture. An empty Entry
    // means nothing to draw, and Get caches it like any other.
    Entry Render(const DrawCommand& cmd) {
        std::vector<Line> lines = cmd.bestFit ? FitToBox(cmd) : Layout(cmd);
        int total = 0, widest = 0;
        for (const auto& l : lines) {
            total += l.height;
            widest = std::max(widest, l.width);
        }
        if (total <= 0 || widest <= 0) return {};
        // The alignment counts row by row through a 3 by 3 grid: 5 is column 2 and row 1,
        // right-aligned at middle height.
        int col = int(cmd.alignment) % 3, row = int(cmd.alignment) / 3;
        float boxW = cmd.boxSize.x, boxH = cmd.boxSize.y;
        // Negative when the text is taller than a box it is centred in or bottom-aligned to: 60 in
        // a box of 40, centred, starts at -10.
        float top = row == 0 ? 0 : row == 1 ? (boxH - total) / 2 : boxH - total;
        // The texture covers the text even where it overflows the box, so nothing is cut off.
        float left = 0;
        for (const auto& l : lines)
            left = std::min(left, col == 0 ? 0 : col == 1 ? (boxW - l.width) / 2 : boxW - l.width);
        // The canvas is the union of box and text. In the example above minY is -10 and maxY is
        // 50, so the texture is 60 high and its offset puts it 10 above the box.
        float minX = left, minY = std::min(0.0f, std::floor(top));
        float maxX = boxW, maxY = std::max(boxH, top + total);
        for (const auto& l : lines)
            maxX = std::max(maxX, (col == 0 ? 0 : col == 1 ? (boxW - l.width) / 2 : boxW - l.width) + l.width);
        int texW = int(std::ceil(maxX - minX)), texH = int(std::ceil(maxY - minY));
        // Sizes beyond 8192 on either side are not drawn at all, which bounds the memory one label
        // can take.
        if (texW <= 0 || texH <= 0 || texW > 8192 || texH > 8192) return {};
        SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, texW, texH, 32, SDL_PIXELFORMAT_RGBA32);
        if (!canvas) return {};
        SDL_FillRect(canvas, nullptr, 0);
        // Positions change here from box coordinates to canvas coordinates, whose origin is (minX,
        // minY).
        float y = top - minY;
        for (const auto& l : lines) {
            float x = (col == 0 ? 0 : col == 1 ? (boxW - l.width) / 2 : boxW - l.width) - minX;
            for (const auto& p : l.pieces) {
                // Trimming can leave a line's last piece empty, and SDL_ttf reports text of zero
                // width as an error.
                if (!p.text.empty()) {
                    if (SDL_Surface* glyphs = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), p.color)) {
                        if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0)) {
                            int baseline = int(std::lround(y)) + l.ascent;
                            // Each piece is raised by its own font's ascent from the shared
                            // baseline, so small and large runs stand on the same line.
                            Composite(canvas, rgba, int(std::lround(x)), baseline - TTF_FontAscent(p.font));
                            SDL_FreeSurface(rgba);
                        }
                        SDL_FreeSurface(glyphs);
                    }
                }
                x += p.width;
            }
            y += l.height;
        }
        Entry e;
        e.texture = SDL_CreateTextureFromSurface(renderer_, canvas);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        e.offset = {minX, minY};
        e.size = {float(texW), float(texH)};
        SDL_FreeSurface(canvas);
        return e;
    }

    SDL_Renderer* renderer_;
    Fonts& fonts_;
    std::unordered_map<std::string, Entry> entries_;
    // Grows on each cache miss.
    std::size_t renders_ = 0;
};

// ALSA calls this through a C function pointer, so the parameters must match its handler type
// exactly.
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own lines to stderr when there is no sound card, before SDL hears of the failure. Its message
// handler is set in the same library instance that SDL loads; the library stays loaded for as long as SDL may use
// it. Where ALSA is absent there is nothing to quiet.
void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(&IgnoreAlsaMessage);
}

// Plays clips through SDL_mixer and keeps the loaded ones, one chunk per clip and pitch, until
// destruction. When the device did not open, open_ stays false and the calls do nothing.
class MixerAudio : public AudioDevice {
public:
    MixerAudio(std::string soundDir, bool wanted) : dir_(std::move(soundDir)) {
        if (!wanted) return;
        // Must come before the audio subsystem starts, since ALSA would print while SDL probes for
        // devices.
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "sounds are off: no audio device (%s)\n", SDL_GetError());
            return;
        }
        if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
            std::fprintf(stderr, "sounds are off: no audio device (%s)\n", Mix_GetError());
            // Undoes the step that had succeeded; the destructor skips its cleanup while open_ is
            // false.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return;
        }
        Mix_AllocateChannels(32);
        open_ = true;
    }
    ~MixerAudio() override {
        if (!open_) return;
        // Playback must end before the chunks go: the mixer reads their buffers from its own
        // thread, and SDL_free on a resampled chunk does not stop a channel using it.
        Mix_HaltChannel(-1);
        for (auto& [k, chunk] : chunks_) Release(k, chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int Play(const std::string& clip, float volume, float pitch, bool loop) override {
        if (!open_) return -1;
        Mix_Chunk* chunk = Chunk(clip, pitch);
        if (!chunk) return -1;
        // The mixer picks the first free channel, and gives -1 when all 32 are busy. The loop
        // argument counts repeats, so 0 plays once and -1 repeats until stopped.
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        // Set after the start because the channel is not known earlier. It is set for each clip,
        // as a channel keeps the volume of its previous sound; 0.5 becomes 64 of 128.
        if (channel >= 0) Mix_Volume(channel, int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
        return channel;
    }
    void Stop(int channel) override {
        if (open_ && channel >= 0) Mix_HaltChannel(channel);
    }
    void StopAll() override {
        if (open_) Mix_HaltChannel(-1);
    }
    bool IsPlaying(int channel) const override { return open_ && channel >= 0 && Mix_Playing(channel) != 0; }
    bool HasDevice() const override { return open_; }

private:
    using Key = std::pair<std::string, int>;  // clip, pitch in hundredths

    // Frees a chunk the way it was allocated. Pitch 100 came from Mix_LoadWAV; other pitches were
    // built by Resampled with SDL_malloc, so header and samples are freed separately.
    void Release(const Key& key, Mix_Chunk* chunk) {
        if (!chunk) return;
        if (key.second == 100) {
            Mix_FreeChunk(chunk);
        } else {
            SDL_free(chunk->abuf);
            SDL_free(chunk);
        }
    }

    // Finds or makes the chunk for a clip at a pitch. The ending is stripped first, so "win" and
    // "win.wav" share one entry. A null result is stored too, so a missing file is reported and
    // tried once.
    Mix_Chunk* Chunk(std::string clip, float pitch) {
        if (clip.ends_with(".wav")) clip.resize(clip.size() - 4);
        if (!IsPlainName(clip)) return nullptr;
        // Rounding to hundredths bounds the number of copies per clip: 1.004 becomes 100 and uses
        // the recording itself, 1.5 becomes 150, and 9 is held at 400.
        int hundredths = std::clamp(int(std::lround(pitch * 100)), 25, 400);
        Key key{clip, hundredths};
        if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = nullptr;
        if (hundredths == 100) {
            chunk = Mix_LoadWAV((dir_ + "/" + clip + ".wav").c_str());
            if (!chunk) std::fprintf(stderr, "sound %s: %s\n", clip.c_str(), Mix_GetError());
        } else if (Mix_Chunk* base = Chunk(clip, 1.0f)) {
            // The recursion goes one level deep, since pitch 1 takes the loading branch. The
            // result has its own samples and does not depend on the base chunk afterwards.
            chunk = Resampled(*base, hundredths / 100.0f);
        }
        chunks_[key] = chunk;
        return chunk;
    }

    // Pitch by resampling (faster playback is higher): linear interpolation over 16-bit frames.
    static Mix_Chunk* Resampled(const Mix_Chunk& base, float pitch) {
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // Mix_LoadWAV has converted the samples to the device's format, so the device's format
        // tells how to read them. Anything but native 16-bit would be misread by the loop below
        // and is refused.
        if (!Mix_QuerySpec(&freq, &format, &channels) || format != AUDIO_S16SYS || channels <= 0) return nullptr;
        const Sint16* in = reinterpret_cast<const Sint16*>(base.abuf);
        // A frame holds one 16-bit sample per channel, 4 bytes in stereo. 44100 frames at pitch 2
        // give 22050, at pitch 0.5 they give 88200.
        std::size_t frames = base.alen / (2 * channels);
        std::size_t outFrames = std::size_t(frames / pitch);
        // This also catches an empty clip, for which frames - 1 below would wrap around.
        if (outFrames == 0) return nullptr;
        auto* out = static_cast<Sint16*>(SDL_malloc(outFrames * channels * 2));
        auto* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
        if (!out || !chunk) {
            SDL_free(out);
            SDL_free(chunk);
            return nullptr;
        }
        for (std::size_t f = 0; f < outFrames; ++f) {
            float src = f * pitch;
            // At pitch 1.5, output frame 3 reads position 4.5: halfway between frames 4 and 5.
            // Both indexes stop at the last frame, so the end never reads past the buffer.
            std::size_t i0 = std::min(std::size_t(src), frames - 1), i1 = std::min(i0 + 1, frames - 1);
            float t = src - float(i0);
            for (int c = 0; c < channels; ++c)
                out[f * channels + c] = Sint16(in[i0 * channels + c] * (1 - t) + in[i1 * channels + c] * t);
        }
        chunk->allocated = 1;
        chunk->abuf = reinterpret_cast<Uint8*>(out);
        chunk->alen = Uint32(outFrames * channels * 2);
        chunk->volume = MIX_MAX_VOLUME;
        return chunk;
    }

    std::string dir_;
    bool open_ = false;
    std::map<Key, Mix_Chunk*> chunks_;
};

}  // namespace

// Holds everything SDL gave out. The pointers and flags record how far Create got, and the
// destructor acts on those that are set.
struct SdlBackend::Impl {
    // A copy of its own, because Fonts keeps a reference to it after Create's caller is done.
    BackendOptions options;
    SDL_Window* window = nullptr;
    // Null in window mode; code tests it to tell the two modes apart.
    SDL_Surface* target = nullptr;  // off-screen
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<MixerAudio> audio;
    struct Sprite {
        SDL_Texture* texture = nullptr;
        bool bundled = false;  // from the asset folder's sprites/
        // Modification time and size of the data folder's file, when there is one.
        std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> stamp;
        std::uint64_t checkedFrame = 0;
    };
    std::unordered_map<std::string, Sprite> textures;
    // Names already reported as not found, so the message does not repeat on each frame.
    std::set<std::string> missing;
    std::uint64_t frame = 0;
    bool ttf = false, img = false, video = false;

    ~Impl() {
        // The order matters. Textures must go before the renderer that made them, the renderer
        // before the surface or window it draws on, and the fonts before TTF_Quit. The text cache
        // also refers to the fonts, so it goes first.
        audio.reset();
        text.reset();
        fonts.reset();
        for (auto& [name, sprite] : textures)
            if (sprite.texture) SDL_DestroyTexture(sprite.texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (target) SDL_FreeSurface(target);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        if (img) IMG_Quit();
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last user of SDL releases its global state (hints, driver lists) too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

    // Returns the sprite's texture, loading or reloading it when needed, or null when there is
    // none. A picture found in the asset folder wins over one of the same name in the data folder.
    // The cache keeps ownership, and a reload in a later frame destroys the old texture, so
    // callers must not hold the pointer across frames.
    SDL_Texture* Texture(const std::string& name) {
        auto it = textures.find(name);
        // Bundled sprites never change; a picture of the data folder is reloaded when a download rewrites it,
        // and a missing one is looked for again once per frame, since a download may bring it.
        if (it != textures.end() && (it->second.bundled || it->second.checkedFrame == frame)) return it->second.texture;
        Sprite sprite;
        sprite.checkedFrame = frame;
        bool plain = IsPlainName(name);
        std::error_code ec;
        std::string bundledPath = options.assetDir + "/sprites/" + name + ".png";
        // The asset folder is tried at the name's first lookup; later ones go straight to the data
        // folder.
        if (plain && it == textures.end() && std::filesystem::is_regular_file(bundledPath, ec)) {
            sprite.bundled = true;
            sprite.texture = LoadTexture(bundledPath);
        } else if (plain && !options.dataDir.empty()) {
            std::string path = options.dataDir + "/" + name + ".png";
            auto time = std::filesystem::last_write_time(path, ec);
            // The size is read just when the time could be, so ec still tells whether the file was
            // there.
            auto size = ec ? 0 : std::filesystem::file_size(path, ec);
            if (!ec) sprite.stamp = std::make_pair(time, size);
            // Nothing changed since the last check, so the old texture stays. Two absent stamps
            // are equal as well, which makes a missing picture cost one file query per frame. A
            // file that would not decode is likewise left until its time or size changes.
            if (it != textures.end() && it->second.stamp == sprite.stamp) {
                it->second.checkedFrame = frame;
                return it->second.texture;
            }
            if (!ec) sprite.texture = LoadTexture(path);
        }
        if (sprite.texture) SDL_SetTextureBlendMode(sprite.texture, SDL_BLENDMODE_BLEND);
        else if (missing.insert(name).second) std::fprintf(stderr, "sprite %s not found\n", name.c_str());
        // Forgetting the name lets the message appear again if the picture is lost later.
        if (sprite.texture) missing.erase(name);
        if (it != textures.end()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it->second = sprite;
        } else {
            textures.emplace(name, sprite);
        }
        return sprite.texture;
    }

    // The software rasteriser maps textures wrongly across very large triangles (half of a full-screen picture
    // comes out sheared), so big textured triangles are cut into smaller ones first.
    static constexpr float LARGEST_TEXTURED_EDGE = 256.0f;
    // Splits a triangle at its edge midpoints into four of half the size until the longest edge is
    // within the limit. Half of a 1280x720 screen has a long edge of about 1469, which takes three
    // rounds (734, 367, 184) and gives 64 triangles. Neighbours sharing an edge cut it at the same
    // point.
    static void AddTriangle(std::vector<SDL_Vertex>& out, const SDL_Vertex& a, const SDL_Vertex& b,
                            const SDL_Vertex& c, bool textured) {
        auto length = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            return std::hypot(p.position.x - q.position.x, p.position.y - q.position.y);
        };
        if (!textured || std::max({length(a, b), length(b, c), length(c, a)}) <= LARGEST_TEXTURED_EDGE) {
            out.insert(out.end(), {a, b, c});
            return;
        }
        auto mid = [](const SDL_Vertex& p, const SDL_Vertex& q) {
            // The colour is copied from p, which is enough because Geometry gives all corners the
            // same colour.
            SDL_Vertex m = p;
            m.position = {(p.position.x + q.position.x) / 2, (p.position.y + q.position.y) / 2};
            m.tex_coord = {(p.tex_coord.x + q.tex_coord.x) / 2, (p.tex_coord.y + q.tex_coord.y) / 2};
            return m;
        };
        const SDL_Vertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        AddTriangle(out, a, ab, ca, true);
        AddTriangle(out, ab, b, bc, true);
        AddTriangle(out, ca, bc, c, true);
        AddTriangle(out, ab, bc, ca, true);
    }

    // The software renderer of the off-screen picture crashes when it shrinks a picture larger than its surface,
    // so such a picture is shrunk to the surface's size as it is loaded (a smaller one is drawn as it is).
    SDL_Texture* LoadTexture(const std::string& path) {
        if (!target) return IMG_LoadTexture(renderer, path.c_str());
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) return nullptr;
        SDL_Surface* picture = loaded;
        if (loaded->w > target->w || loaded->h > target->h) {
            // The smaller ratio keeps the proportions: 2560x1000 on a 1280x720 surface uses 0.5
            // and becomes 1280x500. Texture coordinates run from 0 to 1, so the reduced picture
            // still fills the same triangles.
            const float scale = std::min(float(target->w) / float(loaded->w), float(target->h) / float(loaded->h));
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_Surface* smaller = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, int(float(loaded->w) * scale)),
                                                                  std::max(1, int(float(loaded->h) * scale)), 32,
                                                                  SDL_PIXELFORMAT_RGBA32);
            if (converted != nullptr && smaller != nullptr) {
                // Without this the picture would be blended onto the empty surface instead of
                // copied with its alpha.
                SDL_SetSurfaceBlendMode(converted, SDL_BLENDMODE_NONE);
                if (SDL_BlitScaled(converted, nullptr, smaller, nullptr) == 0) {
                    picture = smaller;
                    // Ownership has passed to picture, so the cleanup below must not free this
                    // surface.
                    smaller = nullptr;
                }
            }
            if (converted != nullptr) SDL_FreeSurface(converted);
            if (smaller != nullptr) SDL_FreeSurface(smaller);
        }
        SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
        if (picture != loaded) SDL_FreeSurface(picture);
        SDL_FreeSurface(loaded);
        return texture;
    }

    void DrawTriangles(const DrawCommand& cmd) {
        SDL_Texture* tex = nullptr;
        if (!cmd.sprite.empty()) {
            tex = Texture(cmd.sprite);
            // A named sprite that cannot be found draws nothing; going on with a null texture
            // would paint a solid shape. An empty name asks for just that, a plain coloured shape.
            if (!tex) return;
        }
        Geometry(tex, ToSdl(cmd.color), cmd.vertices);
    }

    // Text keeps its triangles whole: its textures are small, and cutting them up frays the glyphs.
    void Geometry(SDL_Texture* tex, SDL_Color color, const std::vector<DrawVertex>& triangles, bool cutLarge = true) {
        std::vector<SDL_Vertex> verts;
        verts.reserve(triangles.size());
        // Vertices are taken in threes; one or two left over at the end are ignored.
        for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
            SDL_Vertex corner[3];
            for (std::size_t k = 0; k < 3; ++k) {
                const auto& v = triangles[i + k];
                corner[k] = {{v.position.x, v.position.y}, color, {v.uv.x, v.uv.y}};
            }
            AddTriangle(verts, corner[0], corner[1], corner[2], cutLarge && tex != nullptr);
        }
        SDL_RenderGeometry(renderer, tex, verts.data(), int(verts.size()), nullptr, 0);
    }

    // Draws the cached texture as two triangles. Going through the box's transform rather than a
    // screen rectangle lets labels turn and scale. The run colours are already in the texture, and
    // the command's colour multiplies them.
    void DrawText(const DrawCommand& cmd) {
        const TextCache::Entry* e = text->Get(cmd, frame);
        if (!e) return;
        const Affine2& m = cmd.boxToScreen;
        Vec2 lo = e->offset, hi = e->offset + e->size;
        const DrawVertex corners[4] = {{m.Apply(lo), {0, 0}}, {m.Apply({hi.x, lo.y}), {1, 0}}, {m.Apply(hi), {1, 1}},
                                       {m.Apply({lo.x, hi.y}), {0, 1}}};
        Geometry(e->texture, ToSdl(cmd.color),
                 {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]}, false);
    }
};

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

std::unique_ptr<SdlBackend> SdlBackend::Create(const BackendOptions& options, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    // Returning early destroys impl, which undoes the steps done so far. The message is copied
    // into the caller's string before that happens.
    auto fail = [error](const char* what, const char* why) {
        if (error) *error = std::string(what) + ": " + why;
        return nullptr;
    };
    // SDL reads this hint as a texture is created, so it must be set before the first one; "1"
    // asks for linear filtering.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (!options.offscreen) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("SDL video", SDL_GetError());
        impl->video = true;
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!impl->window) return fail("window", SDL_GetError());
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_PRESENTVSYNC);
        // The second try covers machines where no driver offers a renderer with vsync.
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        // Makes SDL send the SDL_TEXTINPUT events that PumpEvents passes on.
        SDL_StartTextInput();
    } else {
        // The video subsystem is not started on this path, so no display is needed.
        impl->target = SDL_CreateRGBSurfaceWithFormat(0, options.width, options.height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!impl->target) return fail("off-screen surface", SDL_GetError());
        impl->renderer = SDL_CreateSoftwareRenderer(impl->target);
    }
    if (!impl->renderer) return fail("renderer", SDL_GetError());
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    impl->img = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!impl->img) return fail("SDL_image", IMG_GetError());
    if (TTF_Init() != 0) return fail("SDL_ttf", TTF_GetError());
    impl->ttf = true;
    // Given impl's copy of the options, not the caller's, since the reference is kept.
    impl->fonts = std::make_unique<Fonts>(impl->options);
    impl->text = std::make_unique<TextCache>(impl->renderer, *impl->fonts);
    // Created even when sound is unwanted or fails, so Audio() has an object to return.
    impl->audio = std::make_unique<MixerAudio>(options.assetDir + "/sounds", options.audio);
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

// In pixels, not window points. The window is asked each time, as it can be resized; off-screen
// the size is fixed by the options.
Vec2 SdlBackend::ScreenSize() const {
    int w = impl_->options.width, h = impl_->options.height;
    if (impl_->window) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return {float(w), float(h)};
}

// Empties SDL's queue, passing pointer, text and key events to the sink in order and gathering
// quit and pause for the caller. Off-screen there is no window and the result is empty. When
// several pause changes are waiting, the last one counts.
Backend::Events SdlBackend::PumpEvents(InputSink& sink) {
    Events out;
    if (!impl_->window) return out;
    int winW = 1, winH = 1;
    SDL_GetWindowSize(impl_->window, &winW, &winH);
    Vec2 screen = ScreenSize();
    // Mouse positions come in window points; the renderer may have more pixels (high DPI).
    auto toPixels = [&](int x, int y) { return Vec2{x * screen.x / winW, y * screen.y / winH}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: out.quitRequested = true; break;
        case SDL_APP_WILLENTERBACKGROUND: out.paused = true; break;
        case SDL_APP_DIDENTERFOREGROUND: out.paused = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) sink.SetScreenSize(ScreenSize());
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) out.paused = true;
            if (e.window.event == SDL_WINDOWEVENT_RESTORED) out.paused = false;
            break;
        case SDL_MOUSEMOTION: sink.PointerMove(toPixels(e.motion.x, e.motion.y)); break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) sink.PointerDown(toPixels(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) sink.PointerUp(toPixels(e.button.x, e.button.y));
            break;
        // Typed characters arrive here as UTF-8, after keyboard layout and input method; the key
        // events below carry just editing and navigation keys.
        case SDL_TEXTINPUT: sink.TextInput(e.text.text); break;
        case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
            case SDLK_ESCAPE:
            // The back key of Android acts as Escape.
            case SDLK_AC_BACK: sink.KeyDown(Key::Escape); break;
            case SDLK_BACKSPACE: sink.KeyDown(Key::Backspace); break;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: sink.KeyDown(Key::Return); break;
            case SDLK_TAB: sink.KeyDown(Key::Tab); break;
            case SDLK_DELETE: sink.KeyDown(Key::Delete); break;
            case SDLK_LEFT: sink.KeyDown(Key::Left); break;
            case SDLK_RIGHT: sink.KeyDown(Key::Right); break;
            default: break;
            }
            break;
        default: break;
        }
    }
    return out;
}

void SdlBackend::Present(const DrawList& list) {
    // Must come first: the new number makes Texture check the data folder again and marks the text
    // used in this frame.
    ++impl_->frame;
    SDL_Color clear = ToSdl(list.clearColor);
    SDL_SetRenderDrawColor(impl_->renderer, clear.r, clear.g, clear.b, 255);
    SDL_RenderClear(impl_->renderer);
    // Commands are drawn in list order, so later ones cover earlier ones.
    for (const auto& cmd : list.commands) {
        if (cmd.kind == DrawCommand::Kind::Text) impl_->DrawText(cmd);
        else impl_->DrawTriangles(cmd);
    }
    impl_->text->Evict(impl_->frame);
    // Off-screen the picture simply stays in the target surface, where SaveFrame reads it.
    if (impl_->window) SDL_RenderPresent(impl_->renderer);
}

bool SdlBackend::SaveFrame(const std::string& path) {
    Vec2 size = ScreenSize();
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, int(size.x), int(size.y), 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) return false;
    // RGBA32 means the bytes lie as red, green, blue, alpha on any machine, so the alpha of a
    // pixel is at offset 3 below.
    bool ok = SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (ok) {
        // The frame is opaque, whatever the renderer left in the alpha channel.
        for (int y = 0; y < shot->h; ++y) {
            Uint8* row = static_cast<Uint8*>(shot->pixels) + y * shot->pitch;
            for (int x = 0; x < shot->w; ++x) row[x * 4 + 3] = 255;
        }
        ok = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    SDL_FreeSurface(shot);
    return ok;
}

AudioDevice& SdlBackend::Audio() { return *impl_->audio; }

// Asking for a size loads the sprite through the same cache that drawing uses, so a later draw
// finds it ready. A name without a picture gives nullopt.
std::optional<Vec2> SdlBackend::SpriteSize(std::string_view name) {
    SDL_Texture* tex = impl_->Texture(std::string(name));
    if (!tex) return std::nullopt;
    int w = 0, h = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
    return Vec2{float(w), float(h)};
}

// Counts the entries held now, including those of labels with nothing to draw.
std::size_t SdlBackend::CachedTextCount() const { return impl_->text->Count(); }
std::size_t SdlBackend::TextRenders() const { return impl_->text->Renders(); }

}  // namespace tp
