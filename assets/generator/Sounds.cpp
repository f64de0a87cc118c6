/*
 * Synthesises short effects as mono float samples and writes them as WAV. Tone and Noise add into
 * a shared buffer from a given start time and lengthen it when needed, so layers can overlap;
 * ChipClack and Arpeggio are built from them. A recipe in AllSounds computes nothing until its
 * `synth` is called. Each recipe ends in Normalised, so the gains inside it set only the balance
 * between its layers, and the peak passed at the end sets the loudness.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>

namespace tp::art {
namespace {

using Samples = std::vector<float>;

Samples Silence(float seconds) { return Samples(std::size_t(seconds * SAMPLE_RATE), 0.0f); }

// Adds a decaying tone starting at `at` seconds; `sweep` multiplies the frequency over the tone's length.
void Tone(Samples& s, float at, float seconds, float freq, float gain, float decay, float sweep = 1.0f) {
    std::size_t start = std::size_t(at * SAMPLE_RATE), n = std::size_t(seconds * SAMPLE_RATE);
    // Grows the buffer with silence when the tone runs past its end; samples already there are
    // kept and added to.
    if (s.size() < start + n) s.resize(start + n, 0.0f);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / SAMPLE_RATE, k = float(i) / n;
        // The pitch glides by a constant ratio: 900 Hz with a sweep of 0.5 passes about 636 Hz
        // halfway and ends near 450 Hz.
        float f = freq * std::pow(sweep, k);
        // Summing the phase step by step keeps the wave continuous while f changes; sin(2 * pi * f
        // * t) with a moving f would bend the pitch further than asked.
        phase += 2 * M_PI * f / SAMPLE_RATE;
        // A 3 ms ramp, about 132 samples, avoids the click of a sudden start.
        float attack = std::min(1.0f, t / 0.003f);
        s[start + i] += gain * attack * std::exp(-decay * t) * float(std::sin(phase));
    }
}

// Adds a burst of band-limited noise (a one-pole low-pass of white noise).
void Noise(Samples& s, float at, float seconds, float gain, float decay, float smooth, unsigned seed) {
    // The fixed seed makes the noise repeat from one run to the next.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::size_t start = std::size_t(at * SAMPLE_RATE), n = std::size_t(seconds * SAMPLE_RATE);
    if (s.size() < start + n) s.resize(start + n, 0.0f);
    float y = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float t = float(i) / SAMPLE_RATE;
        // y moves the fraction `smooth` of the way to each new random value: near 1 the noise
        // stays bright, while small values make it duller and quieter.
        y += (u(rng) - y) * smooth;
        s[start + i] += gain * std::exp(-decay * t) * y;
    }
}

void ChipClack(Samples& s, float at, unsigned seed) {
    Noise(s, at, 0.05f, 0.5f, 90, 0.8f, seed);
    // The pitches depend on the seed so that neighbouring chips differ: seed 10 gives 3200 + 3 *
    // 150 = 3650 Hz here and 5100 + 0 * 200 = 5100 Hz below.
    Tone(s, at, 0.06f, 3200 + seed % 7 * 150, 0.25f, 70);
    Tone(s, at, 0.06f, 5100 + seed % 5 * 200, 0.12f, 90);
}

Samples Arpeggio(std::initializer_list<float> notes, float step, float length, float gain) {
    Samples s;
    float at = 0;
    for (float f : notes) {
        Tone(s, at, length, f, gain, 5);
        // The octave above is quieter and fades faster, so it brightens mainly the start of the
        // note.
        Tone(s, at, length, f * 2, gain * 0.3f, 8);
        // Notes longer than the step ring into each other: three notes with step 0.07 and length
        // 0.25 last 0.14 + 0.25 = 0.39 s.
        at += step;
    }
    return s;
}

Samples Normalised(Samples s, float peak = 0.8f) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // Pure silence has m = 0 and is returned unchanged instead of being divided by zero.
    if (m > 0) for (float& v : s) v *= peak / m;
    return s;
}

}  // namespace

std::vector<SoundRecipe> AllSounds() {
    return {
        {"click", [] { Samples s; Noise(s, 0, 0.01f, 0.4f, 400, 0.9f, 1); Tone(s, 0, 0.05f, 1400, 0.6f, 90);
                       return Normalised(s, 0.6f); }},
        {"close-popup", [] { Samples s; Tone(s, 0, 0.14f, 900, 0.6f, 25, 0.5f); return Normalised(s, 0.6f); }},
        {"card-distribution", [] { Samples s; Noise(s, 0, 0.09f, 0.7f, 45, 0.35f, 2); return Normalised(s, 0.7f); }},
        {"card-flip", [] { Samples s; Noise(s, 0, 0.06f, 0.6f, 60, 0.5f, 3); Noise(s, 0.05f, 0.05f, 0.4f, 80, 0.3f, 4);
                           return Normalised(s, 0.7f); }},
        {"chips", [] { Samples s; for (unsigned i = 0; i < 5; ++i) ChipClack(s, i * 0.045f, 10 + i * 3);
                       return Normalised(s, 0.7f); }},
        {"tick", [] { Samples s; Tone(s, 0, 0.04f, 1800, 0.7f, 120); Noise(s, 0, 0.01f, 0.3f, 300, 0.9f, 5);
                      return Normalised(s, 0.6f); }},
        {"timer-tick-tok", [] { Samples s = Silence(1.0f); Tone(s, 0, 0.05f, 1800, 0.7f, 110);
                                // The buffer was made a full second long beforehand, so the second
                                // tone, which ends at 0.55 s, does not set the length and a loop
                                // would beat evenly.
                                Tone(s, 0.5f, 0.05f, 1200, 0.7f, 110); return Normalised(s, 0.6f); }},
        {"pack", [] { Samples s; Noise(s, 0, 0.18f, 0.6f, 18, 0.25f, 6); Tone(s, 0, 0.2f, 300, 0.4f, 15, 0.6f);
                      return Normalised(s, 0.6f); }},
        {"new-player-joined", [] { return Normalised(Arpeggio({660, 880}, 0.09f, 0.25f, 0.5f), 0.6f); }},
        {"local-player-turn", [] { return Normalised(Arpeggio({784, 988, 1175}, 0.07f, 0.25f, 0.5f), 0.65f); }},
        {"other-player-turn", [] { return Normalised(Arpeggio({523}, 0.1f, 0.2f, 0.5f), 0.5f); }},
        {"side-show-request", [] { return Normalised(Arpeggio({587, 740, 587, 740}, 0.1f, 0.18f, 0.5f), 0.6f); }},
        {"side-show-accept", [] { return Normalised(Arpeggio({523, 784}, 0.1f, 0.3f, 0.5f), 0.6f); }},
        {"side-show-decline", [] { return Normalised(Arpeggio({523, 392}, 0.1f, 0.3f, 0.5f), 0.6f); }},
        {"side-show-winner", [] { return Normalised(Arpeggio({523, 659, 784, 1047}, 0.08f, 0.35f, 0.5f), 0.7f); }},
        {"force-side-show", [] { Samples s; Tone(s, 0, 0.4f, 200, 0.6f, 6, 3.0f); return Normalised(s, 0.7f); }},
        {"force-side-show-hit", [] { Samples s; Noise(s, 0, 0.3f, 0.8f, 14, 0.2f, 7); Tone(s, 0, 0.3f, 90, 0.6f, 10);
                                     return Normalised(s, 0.8f); }},
        {"player-winner", [] { return Normalised(Arpeggio({523, 659, 784, 1047, 1319}, 0.11f, 0.5f, 0.5f), 0.75f); }},
        {"player-winner-other", [] { return Normalised(Arpeggio({440, 554, 659}, 0.1f, 0.4f, 0.5f), 0.6f); }},
        {"win", [] { return Normalised(Arpeggio({523, 659, 784, 1047}, 0.1f, 0.5f, 0.5f), 0.75f); }},
        {"bonus-idle", [] { Samples s = Silence(2.0f); for (int i = 0; i < 4; ++i) Tone(s, i * 0.5f, 0.4f, 1319, 0.3f, 6);
                            // The last tone ends at 1.9 s, so the clip keeps its 2 s and closes
                            // with the same 0.1 s gap as between the tones.
                            return Normalised(s, 0.4f); }},
        {"bonus-open", [] { Samples s; Noise(s, 0, 0.3f, 0.5f, 10, 0.3f, 8);
                            Samples a = Arpeggio({784, 1047, 1319}, 0.08f, 0.4f, 0.5f);
                            // Mixes the arpeggio into the noise. It lasts 0.56 s against 0.3 s, so
                            // the buffer has to grow on the way.
                            for (std::size_t i = 0; i < a.size(); ++i) { if (i >= s.size()) s.push_back(0); s[i] += a[i]; }
                            return Normalised(s, 0.7f); }},
        {"bonus-impact", [] { Samples s; Tone(s, 0, 0.35f, 120, 0.8f, 9, 0.5f); Noise(s, 0, 0.2f, 0.5f, 20, 0.3f, 9);
                              return Normalised(s, 0.8f); }},
        {"slot-roll", [] { Samples s; for (int i = 0; i < 16; ++i) Tone(s, i * 0.0625f, 0.05f, 700 + (i % 4) * 90, 0.5f, 60);
                           return Normalised(s, 0.5f); }},
        {"slot-stop", [] { Samples s; Tone(s, 0, 0.12f, 260, 0.7f, 30); Noise(s, 0, 0.03f, 0.5f, 120, 0.6f, 11);
                           return Normalised(s, 0.7f); }},
        {"slot-winner", [] { return Normalised(Arpeggio({659, 784, 988, 1319, 988, 1319}, 0.09f, 0.35f, 0.5f), 0.75f); }},
        {"slot-loose", [] { Samples s; Tone(s, 0, 0.5f, 330, 0.6f, 4, 0.6f); return Normalised(s, 0.6f); }},
        {"slot-winner-chips", [] { Samples s; for (unsigned i = 0; i < 24; ++i) ChipClack(s, i * 0.06f, 40 + i);
                                   // The pitch offsets repeat only after 7 * 5 = 35 seeds, so
                                   // these 24 consecutive seeds give 24 different pairs of
                                   // pitches.
                                   return Normalised(s, 0.6f); }},
    };
}

bool SaveWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    // Integers go out as they lie in memory, which matches WAV's little-endian fields on a
    // little-endian machine.
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(SAMPLE_RATE);
    // Bytes per second, then bytes per sample frame, then bits per sample; all three follow from
    // 16-bit mono and must change together with it.
    u32(SAMPLE_RATE * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Clamping first keeps the product within -32767 to 32767, so the narrowing to 16 bits cannot
    // wrap.
    for (float v : samples) u16(std::uint16_t(std::int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767))));
    return bool(out);
}

}  // namespace tp::art
