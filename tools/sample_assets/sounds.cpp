#include "tools/sample_assets/sounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "tools/art/ogg_writer.h"
#include "tools/art/paint.h"

namespace folio::tools::sample {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double RATE = SOUND_RATE;
using Samples = std::vector<float>;

Samples Noise(size_t count, uint64_t seed) {
    art::Random random(seed);
    Samples out(count);
    for (float& s : out) s = static_cast<float>(random.Uniform(-1, 1));
    return out;
}

// A one-pole low-pass run round the circle twice, so that the end flows into the start.
void LowPass(Samples& samples, double cutoff) {
    const double a = 1 - std::exp(-2 * PI * cutoff / RATE);
    double state = 0;
    for (int round = 0; round < 2; ++round) {
        for (float& s : samples) {
            state += a * (s - state);
            if (round == 1) s = static_cast<float>(state);
        }
    }
}

Samples Band(size_t count, uint64_t seed, double low, double high) {
    Samples wide = Noise(count, seed);
    LowPass(wide, high);
    LowPass(wide, high);
    Samples under = wide;
    LowPass(under, low);
    for (size_t i = 0; i < count; ++i) wide[i] -= under[i];
    return wide;
}

// Adds `voice(t)` for t in [0, length) seconds starting at `start`, wrapping round the loop.
template <typename Voice>
void AddEvent(Samples& out, double start, double length, Voice voice) {
    const size_t n = out.size();
    const size_t first = static_cast<size_t>(start * RATE);
    const size_t count = static_cast<size_t>(length * RATE);
    for (size_t i = 0; i < count; ++i) {
        out[(first + i) % n] += static_cast<float>(voice(i / RATE));
    }
}

// A periodic envelope of `cycles` swells over the loop, between `low` and 1.
double Swell(double t, double loop, double cycles, double low, double phase = 0) {
    const double s = 0.5 + 0.5 * std::sin(2 * PI * cycles * t / loop + phase);
    return low + (1 - low) * s * s;
}

// Scales the sound to `rms` loudness unless that would take its peak past `peak`.
void Normalise(Samples& samples, double rms, double peak) {
    double top = 0, squares = 0;
    for (float s : samples) {
        top = std::max(top, static_cast<double>(std::abs(s)));
        squares += static_cast<double>(s) * s;
    }
    if (top <= 0) return;
    const double level = std::sqrt(squares / samples.size());
    const float gain = static_cast<float>(std::min(rms / level, peak / top));
    for (float& s : samples) s *= gain;
}

Samples Waves(double loop, double cycles, double cutoff, uint64_t seed) {
    const size_t n = static_cast<size_t>(loop * RATE);
    Samples body = Band(n, seed, 60, cutoff);
    Samples foam = Band(n, seed + 1, 1200, 5000);
    Samples out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / RATE;
        const double swell = Swell(t, loop, cycles, 0.25);
        const double crest = std::pow(Swell(t, loop, cycles, 0, -0.6), 4);
        out[i] = static_cast<float>(body[i] * swell + 0.35 * foam[i] * crest);
    }
    return out;
}

Samples Wind(double loop) {
    const size_t n = static_cast<size_t>(loop * RATE);
    Samples low = Band(n, 31, 150, 700);
    Samples high = Band(n, 32, 700, 2400);
    Samples out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = i / RATE;
        const double gust = Swell(t, loop, 2, 0.3) * 0.7 + 0.3 * Swell(t, loop, 5, 0.2, 1.3);
        out[i] = static_cast<float>(low[i] * (0.5 + 0.5 * gust) + high[i] * gust * gust * 0.8);
    }
    return out;
}

double Bell(double t, double pitch) {
    // Inharmonic partials of a cast bell, the high ones fading first.
    static const double RATIOS[] = {0.5, 1.0, 1.19, 1.5, 2.0, 2.51, 2.66, 3.01};
    static const double LEVELS[] = {0.5, 1.0, 0.6, 0.45, 0.35, 0.22, 0.18, 0.12};
    double v = 0;
    for (int k = 0; k < 8; ++k) {
        const double decay = 2.4 / (1 + k * 0.45);
        v += LEVELS[k] * std::exp(-t / decay) * std::sin(2 * PI * pitch * RATIOS[k] * t);
    }
    return v * std::min(1.0, t * 400);  // a 2.5 ms strike instead of a click
}

Samples HarbourBell(double loop) {
    Samples out = Waves(loop, 2, 500, 41);
    for (float& s : out) s *= 0.25f;
    AddEvent(out, 0.2, 7.6, [](double t) { return 0.5 * Bell(t, 392); });
    AddEvent(out, 4.2, 7.6, [](double t) { return 0.35 * Bell(t, 392); });
    return out;
}

Samples Rails(double loop) {
    const size_t n = static_cast<size_t>(loop * RATE);
    Samples out = Band(n, 51, 30, 260);
    for (size_t i = 0; i < n; ++i) out[i] *= static_cast<float>(0.6 * Swell(i / RATE, loop, 4, 0.7));
    Samples clack = Band(static_cast<size_t>(0.08 * RATE), 52, 300, 3000);
    for (int beat = 0; beat < static_cast<int>(loop); ++beat) {
        for (double offset : {0.0, 0.16}) {
            AddEvent(out, beat + 0.4 + offset, 0.08, [&](double t) {
                const size_t k = std::min(clack.size() - 1, static_cast<size_t>(t * RATE));
                return std::exp(-t / 0.018) * (0.7 * clack[k] + 0.45 * std::sin(2 * PI * 70 * t));
            });
        }
    }
    return out;
}

// A soft plucked note: a few harmonics under a quick attack and a gentle decay.
double Pluck(double t, double freq, double decay) {
    const double env = std::min(1.0, t * 80) * std::exp(-t / decay);
    return env * (std::sin(2 * PI * freq * t) + 0.3 * std::sin(4 * PI * freq * t) +
                  0.1 * std::sin(6 * PI * freq * t));
}

// A pad chord: detuned sines swelling in and out over `length` seconds.
double Pad(double t, double length, const std::vector<double>& freqs) {
    const double env = std::sin(PI * std::clamp(t / length, 0.0, 1.0));
    double v = 0;
    for (double f : freqs) v += std::sin(2 * PI * f * t) + std::sin(2 * PI * f * 1.003 * t);
    return env * env * v / freqs.size();
}

double Note(int semitonesFromA4) { return 440 * std::pow(2.0, semitonesFromA4 / 12.0); }

struct Piece {
    double beat;                                 // seconds per step
    std::vector<std::vector<int>> chords;        // semitones from A4, one chord per bar of 8 steps
    std::vector<int> melody;                     // semitones from A4 per step; 99 rests
    double pluckDecay;
    int melodyOctave;
};

Samples Music(const Piece& piece) {
    const double bar = piece.beat * 8;
    const double loop = bar * piece.chords.size();
    Samples out(static_cast<size_t>(loop * RATE), 0.0f);
    for (size_t c = 0; c < piece.chords.size(); ++c) {
        std::vector<double> freqs;
        for (int s : piece.chords[c]) freqs.push_back(Note(s - 12));
        AddEvent(out, c * bar - 0.3 * bar, bar * 1.6,
                 [&, freqs](double t) { return 0.22 * Pad(t, bar * 1.6, freqs); });
        // The chord's root plucked low on the bar's first beat.
        AddEvent(out, c * bar, 2.5, [&](double t) {
            return 0.3 * Pluck(t, Note(piece.chords[c][0] - 24), 0.9);
        });
    }
    for (size_t i = 0; i < piece.melody.size(); ++i) {
        if (piece.melody[i] == 99) continue;
        const double f = Note(piece.melody[i] + 12 * piece.melodyOctave);
        AddEvent(out, i * piece.beat, piece.pluckDecay * 5, [&, f](double t) {
            return 0.35 * Pluck(t, f, piece.pluckDecay);
        });
    }
    return out;
}

// D major pentatonic over D, Bm, G, A: the harbour's theme.
Samples Theme() {
    const int R = 99;
    return Music({0.5,
                  {{5, 9, 12}, {2, 5, 9}, {-2, 2, 5}, {0, 4, 7}},
                  {5, R, 9, 12, 14, R, 12, 9, 7, R, 9, 5, 2, R, R, R,
                   5, R, 9, 12, 14, 16, 14, 12, 9, R, 7, 4, 5, R, R, R},
                  0.7, 0});
}

// C major over C, Am, F, G, slower, like a music box: the menu.
Samples MenuMusic() {
    const int R = 99;
    return Music({0.55,
                  {{3, 7, 10}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}},
                  {15, R, 19, R, 22, 19, R, 15, 12, R, 15, R, 19, R, R, R,
                   8, R, 12, 15, 17, R, 15, 12, 10, R, 14, R, 15, R, R, R},
                  0.55, 0});
}

struct SoundDef {
    const char* path;  // in the content folder
    const char* name;
};

const SoundDef SOUNDS[] = {
    {"assets/common/sounds/wind.ogg", "wind"},
    {"assets/harbor-light/sounds/waves.ogg", "waves"},
    {"assets/harbor-light/sounds/waves_night.ogg", "waves_night"},
    {"assets/harbor-light/sounds/bell.ogg", "bell"},
    {"assets/harbor-light/sounds/theme.ogg", "theme"},
    {"assets/night-train/sounds/rails.ogg", "rails"},
    {"sounds/menu.ogg", "menu"},
};

}  // namespace

std::vector<float> SynthesiseSound(const std::string& name) {
    Samples out;
    if (name == "waves") out = Waves(12, 3, 700, 11);
    else if (name == "waves_night") out = Waves(12, 2, 420, 21);
    else if (name == "wind") out = Wind(12);
    else if (name == "bell") out = HarbourBell(8);
    else if (name == "rails") out = Rails(8);
    else if (name == "theme") out = Theme();
    else if (name == "menu") out = MenuMusic();
    else throw std::invalid_argument("no sound named " + name);
    // Quiet: ambience about -26 dBFS, music about -23 dBFS, no peak above -7 dBFS.
    const bool music = name == "theme" || name == "menu";
    Normalise(out, music ? 0.07 : 0.05, 0.45);
    return out;
}

namespace {

// The sound's waveform, its loop drawn twice so that the seam shows in the middle.
art::Surface Waveform(const Samples& samples) {
    constexpr int W = 720, H = 240;
    art::Surface picture(W, H);
    cairo_t* cr = picture.cr();
    const size_t n = samples.size();
    for (int x = 0; x < W; ++x) {
        const size_t from = x * 2 * n / W, to = (x + 1) * 2 * n / W;
        float low = 0, high = 0;
        for (size_t i = from; i < to; ++i) {
            low = std::min(low, samples[i % n]);
            high = std::max(high, samples[i % n]);
        }
        cairo_rectangle(cr, x, H / 2.0 - high * H, 1, std::max(1.0, static_cast<double>(high - low) * H));
    }
    art::SetColor(cr, art::Color::Hex(0x7FD1C7));
    cairo_fill(cr);
    cairo_rectangle(cr, W / 2.0 - 1, 0, 2, H);
    art::SetColor(cr, art::Color::Hex(0xF4B942, 0.7));
    cairo_fill(cr);
    return picture;
}

}  // namespace

void AddSounds(AssetSet& assets) {
    for (const SoundDef& sound : SOUNDS) {
        const Samples samples = SynthesiseSound(sound.name);
        assets.AddFile(sound.path, art::EncodeOggVorbis(samples, SOUND_RATE, 0.1f));
        assets.AddToSheet("Sounds (each loop twice, the seam in the middle)",
                          std::string(sound.name) + " " +
                              std::to_string(samples.size() / SOUND_RATE) + " s",
                          Waveform(samples), true);
    }
}

}  // namespace folio::tools::sample
