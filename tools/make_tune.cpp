// Makes the demo's tune: 32 bars in A minor, 2,919,914 stereo frames at 44,100 Hz, with bass,
// pad chords, an arpeggio, a lead and drums, written so the end flows into the start. Run by
// hand, never by the build; its output is committed as assets/music.ogg:
//
//   g++ -O2 -std=c++20 tools/make_tune.cpp -o /tmp/make_tune && /tmp/make_tune /tmp/music.wav
//   oggenc -Q -b 128 -s 1 -o assets/music.ogg /tmp/music.wav
//
// Everything that rings past the loop's end (note tails, echoes, reverb) is folded back onto
// its start, so playing the file in a loop has no seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
// Every track has this many frames, and FrameAt converts beats through kFramesPerBeat derived from
// it, so beat 128, the end of bar 32, lands exactly on kFrames and wraps to frame 0.
constexpr std::int64_t kFrames = 2919914;
constexpr int kBars = 32;
constexpr double kFramesPerBeat = double(kFrames) / (kBars * 4);  // exactly 22811.828125: 115.99 BPM
constexpr double kPi = std::numbers::pi;

// A stereo track as long as the loop; writes past the end wrap to the start.
struct Track {
    // About 11.7 MB per channel, so each Track takes about 23 MB and the 14 that main holds about
    // 330 MB.
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);
    void Add(std::int64_t frame, double l, double r) {
        // Double modulo so negative frames wrap as well: with N = kFrames, frame -1 goes to N - 1
        // and frame N + 5 to 5. This folds anything ringing past the end onto the start.
        std::int64_t i = ((frame % kFrames) + kFrames) % kFrames;
        left[i] += float(l);
        right[i] += float(r);
    }
};

// Equal temperament from 440 Hz at 69: 81 gives 880, 57 gives 220; fractional numbers detune, as
// Pad uses.
double Frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Expects an upper-case letter A to G, an optional # or b, then the octave: "A4" gives 12 * 5 + 9
// = 69, "C4" 60, "G#3" 12 * 4 + 8 = 56, "A1" 33.
int Midi(const std::string& name) {
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int semitone = kSemitones[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#') semitone += 1, ++i;
    if (name[i] == 'b') semitone -= 1, ++i;
    return 12 * (std::stoi(name.substr(i)) + 1) + semitone;
}

// Rounds to the nearest frame, e.g. beat 1 to 22812 and beat 0.5 to 11406.
std::int64_t FrameAt(double beat) { return std::int64_t(std::llround(beat * kFramesPerBeat)); }

// Band-limited step correction for the saw and square oscillators.
double PolyBlep(double t, double dt) {
    // t is the phase in [0, 1) and dt the phase step per sample; the correction is nonzero only
    // within one step of the wrap, going from -1 just after it (t = 0) to +1 just before (t near
    // 1), which rounds off the jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Rises from -1 to 1 over a cycle and drops at the wrap, where the step correction is subtracted.
double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

double Square(double phase, double dt) {
    double s = phase < 0.5 ? 1.0 : -1.0;
    // Two edges per cycle, the rise at phase 0 and the fall at 0.5; shifting the phase by 0.5 puts
    // the fall at the wrap where PolyBlep looks, and its correction is subtracted because that
    // step goes down.
    return s + PolyBlep(phase, dt) - PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
}

// Trapezoidal state-variable filter.
struct Svf {
    // Integrator states carried from sample to sample; each note builds its own Svf so voices
    // never share state.
    double ic1 = 0, ic2 = 0;
    double low = 0, band = 0, high = 0;
    void Run(double in, double cutoff, double q) {
        // The cutoff is clamped to 0.45 of the rate, 19,845 Hz, which keeps the tangent finite,
        // below its pole at half the rate; k = 1 / q sets the damping, so a higher q rings more.
        double g = std::tan(kPi * std::min(cutoff, kRate * 0.45) / kRate);
        double k = 1.0 / q;
        double a1 = 1.0 / (1.0 + g * (g + k)), a2 = g * a1, a3 = g * a2;
        double v3 = in - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        low = v2;
        band = v1;
        high = in - k * v1 - v2;
    }
};

struct Noise {
    std::uint32_t state = 0x9E3779B9u;
    // 32-bit xorshift mapped to [-1, 1): state / 2^31 runs over [0, 2) and 1 is taken off. A
    // nonzero state never becomes zero.
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state / 2147483648.0 - 1.0;
    }
};
// Shared by Kick, Snare, Hat and Crash, so the order of drum calls fixes which noise each hit
// gets; the output is the same on every run.
Noise noise;

// Attack, decay to sustain while held, then release; seconds.
double Adsr(double t, double held, double a, double d, double s, double r) {
    // Linear rise to 1 over a, then exponential fall toward s with time constant d; e.g. at t = a
    // the level is 1, and d later it is s + 0.37 * (1 - s).
    auto level = [&](double x) {
        if (x < a) return x / a;
        return s + (1.0 - s) * std::exp(-(x - a) / d);
    };
    if (t < held) return level(t);
    // Release starts from the level reached at held, so a note let go during its attack fades from
    // that partial level, with time constant r.
    return level(held) * std::exp(-(t - held) / r);
}

struct Pan {
    double left, right;
};
Pan PanOf(double position) {  // -1 left .. 1 right, equal power
    // Equal power: -1 gives (1, 0), 0 gives about (0.707, 0.707), 1 gives (0, 1); the squares sum
    // to 1 throughout.
    double angle = (position + 1.0) * kPi / 4.0;
    return {std::cos(angle), std::sin(angle)};
}

// ---- Instruments. Each renders one note into a track.

void Bass(Track& track, double beat, double beats, int midi, double velocity) {
    double f = Frequency(midi), dt = f / kRate, phase = 0, sub = 0;
    // Hold time in seconds; the note runs 0.12 s past it so the 0.03 s release can finish.
    double held = beats * kFramesPerBeat / kRate;
    Svf filter;
    std::int64_t start = FrameAt(beat), length = std::int64_t((held + 0.12) * kRate);
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        double env = Adsr(t, held, 0.004, 0.18, 0.65, 0.03);
        double raw =
            0.6 * Saw(phase, dt) + 0.5 * std::sin(2 * kPi * sub);  // the sine firms up the fundamental
        // The cutoff starts at 140 + 1100 * velocity Hz and falls back toward 140 Hz with a 1/16 s
        // time constant.
        filter.Run(raw, 140 + 1100 * std::exp(-t * 16) * velocity, 1.1);
        double s = std::tanh(1.4 * filter.low) * env * velocity * 0.55;
        track.Add(start + n, s, s);
        phase = std::fmod(phase + dt, 1.0);
        sub = std::fmod(sub + dt, 1.0);
    }
}

void Pad(Track& track, double beat, double beats, int midi, double velocity) {
    static const double kDetune[] = {-0.09, 0.08};  // semitones, one voice per side
    double held = beats * kFramesPerBeat / kRate;
    // 1.2 s past the hold leaves room for the 0.45 s release, which reaches into the next bar and,
    // on bar 32, wraps onto bar 1.
    std::int64_t start = FrameAt(beat), length = std::int64_t((held + 1.2) * kRate);
    for (int v = 0; v < 2; ++v) {
        // The voices start at phases 0 and 0.37 so the two saws do not begin in step.
        double f = Frequency(midi + kDetune[v]), dt = f / kRate, phase = v * 0.37;
        Pan pan = PanOf(v == 0 ? -0.55 : 0.55);
        Svf filter;
        for (std::int64_t n = 0; n < length; ++n) {
            double t = double(n) / kRate;
            double env = Adsr(t, held, 0.35, 0.9, 0.8, 0.45);
            filter.Run(Saw(phase, dt), 900 + 700 * env, 0.7);
            double s = filter.low * env * velocity * 0.085;
            track.Add(start + n, s * pan.left, s * pan.right);
            phase = std::fmod(phase + dt, 1.0);
        }
    }
}

void Pluck(Track& track, double beat, int midi, double velocity, double position) {
    double f = Frequency(midi), dt = f / kRate, phase = 0;
    // Fixed 0.35 s; by then the envelope below has fallen to exp(-4.9), under 1 percent.
    std::int64_t start = FrameAt(beat), length = std::int64_t(0.35 * kRate);
    Pan pan = PanOf(position);
    Svf filter;
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        // A 2 ms linear fade-in avoids a click, then exponential decay at 14 per second.
        double env = std::exp(-t * 14) * std::min(1.0, t / 0.002);
        filter.Run(0.5 * Square(phase, dt) + 0.5 * Saw(phase, dt), 700 + 3200 * std::exp(-t * 22), 1.3);
        double s = filter.low * env * velocity * 0.5;
        track.Add(start + n, s * pan.left, s * pan.right);
        phase = std::fmod(phase + dt, 1.0);
    }
}

void Lead(Track& track, double beat, double beats, int midi, double velocity) {
    double f = Frequency(midi), phase = 0, phase2 = 0.25;
    double held = beats * kFramesPerBeat / kRate;
    std::int64_t start = FrameAt(beat), length = std::int64_t((held + 0.4) * kRate);
    Svf filter;
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        // Vibrato fades in from 0.18 s to full depth at 0.48 s, swinging up to 0.12 semitone
        // either way at 5.2 Hz.
        double vibrato = std::min(1.0, std::max(0.0, (t - 0.18) / 0.3)) * 0.12 * std::sin(2 * kPi * 5.2 * t);
        double fn = f * std::pow(2.0, vibrato / 12.0);
        // Steps are recomputed every sample because the vibrato moves the pitch; the second
        // oscillator runs 0.4 percent sharp so the two beat slightly.
        double dt = fn / kRate, dt2 = fn * 1.004 / kRate;
        double env = Adsr(t, held, 0.012, 0.25, 0.72, 0.16);
        double raw = 0.55 * Square(phase, dt) + 0.45 * Saw(phase2, dt2);
        filter.Run(raw, 1400 + 2600 * env, 0.9);
        double s = filter.low * env * velocity * 0.16;
        track.Add(start + n, s, s);
        phase = std::fmod(phase + dt, 1.0);
        phase2 = std::fmod(phase2 + dt2, 1.0);
    }
}

void Kick(Track& track, double beat, double velocity) {
    std::int64_t start = FrameAt(beat), length = std::int64_t(0.45 * kRate);
    double phase = 0;
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        // Pitch falls from 168 Hz toward 48 Hz; accumulating the phase instead of using f * t
        // keeps the sweep continuous.
        double f = 48 + 120 * std::exp(-t * 32);
        phase += f / kRate;
        double body = std::sin(2 * kPi * phase) * std::exp(-t * 9);
        double click = noise.Next() * std::exp(-t * 900) * 0.3;
        double s = std::tanh(1.5 * (body + click)) * velocity * 0.45;
        track.Add(start + n, s, s);
    }
}

void Snare(Track& track, double beat, double velocity) {
    std::int64_t start = FrameAt(beat), length = std::int64_t(0.3 * kRate);
    Svf filter;
    Pan pan = PanOf(0.08);
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        // A 190 Hz tone for the body, under noise band-passed around 2200 Hz.
        double tone = std::sin(2 * kPi * 190 * t) * std::exp(-t * 24) * 0.5;
        filter.Run(noise.Next(), 2200, 0.7);
        double s = (tone + filter.band * 1.3 * std::exp(-t * 15)) * velocity * 1.1;
        track.Add(start + n, s * pan.left, s * pan.right);
    }
}

void Hat(Track& track, double beat, double velocity, double decay) {
    // Cut once exp(-t * decay) reaches exp(-6), about 0.25 percent, but never past 0.6 s: decay 42
    // gives about 0.14 s, the open hat's 9 gives 0.6 s.
    std::int64_t start = FrameAt(beat), length = std::int64_t(std::min(0.6, 6.0 / decay) * kRate);
    Svf filter;
    Pan pan = PanOf(0.3);
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        filter.Run(noise.Next(), 7000, 0.9);
        double s = filter.high * std::exp(-t * decay) * velocity * 0.5;
        track.Add(start + n, s * pan.left, s * pan.right);
    }
}

void Crash(Track& track, double beat, double velocity) {
    std::int64_t start = FrameAt(beat), length = std::int64_t(2.6 * kRate);
    Svf high, low;
    Pan pan = PanOf(-0.35);
    for (std::int64_t n = 0; n < length; ++n) {
        double t = double(n) / kRate;
        high.Run(noise.Next(), 4500, 0.7);
        // High-pass at 4500 Hz then low-pass at 11 kHz leave only the band between them.
        low.Run(high.high, 11000, 0.7);
        double s = low.low * std::exp(-t * 1.9) * std::min(1.0, t / 0.003) * velocity * 0.3;
        track.Add(start + n, s * pan.left, s * pan.right);
    }
}

// ---- The score.

struct Chord {
    const char* notes[4];  // the pad's voicing
    const char* root;      // the bass
};

const Chord kChords[kBars] = {
    // A: bars 1-8; B: 9-16; B': 17-24 (same progression); C: 25-32, the bridge that turns
    // back to A minor through E major, so bar 32 resolves onto bar 1.
    {{"A3", "C4", "E4", "A4"}, "A1"}, {{"A3", "C4", "F4", "A4"}, "F1"},   {{"G3", "C4", "E4", "G4"}, "C2"},
    {{"G3", "B3", "D4", "G4"}, "G1"}, {{"A3", "C4", "E4", "A4"}, "A1"},   {{"A3", "C4", "F4", "A4"}, "F1"},
    {{"G3", "C4", "E4", "G4"}, "C2"}, {{"G3", "B3", "D4", "G4"}, "G1"},   {{"A3", "C4", "E4", "A4"}, "A1"},
    {{"A3", "C4", "F4", "A4"}, "F1"}, {{"G3", "C4", "E4", "G4"}, "C2"},   {{"G3", "B3", "D4", "G4"}, "G1"},
    {{"A3", "C4", "E4", "A4"}, "A1"}, {{"A3", "C4", "F4", "A4"}, "F1"},   {{"G3", "C4", "E4", "G4"}, "C2"},
    {{"G3", "B3", "D4", "G4"}, "G1"}, {{"A3", "C4", "E4", "A4"}, "A1"},   {{"A3", "C4", "F4", "A4"}, "F1"},
    {{"G3", "C4", "E4", "G4"}, "C2"}, {{"G3", "B3", "D4", "G4"}, "G1"},   {{"A3", "C4", "E4", "A4"}, "A1"},
    {{"A3", "C4", "F4", "A4"}, "F1"}, {{"G3", "C4", "E4", "G4"}, "C2"},   {{"G3", "B3", "D4", "G4"}, "G1"},
    {{"A3", "D4", "F4", "A4"}, "D2"}, {{"A3", "C4", "E4", "A4"}, "A1"},   {{"A3", "C4", "F4", "A4"}, "F1"},
    {{"G3", "C4", "E4", "G4"}, "C2"}, {{"A3", "D4", "F4", "A4"}, "D2"},   {{"A3", "C4", "E4", "A4"}, "A1"},
    {{"A3", "C4", "F4", "A4"}, "F1"}, {{"G#3", "B3", "E4", "G#4"}, "E1"},
};

// The lead, in eighths: a note name starts a note, "-" holds it, "." rests.
const char* const kLead[kBars] = {
    "A5 - - - - - - -",  // bar 1: the bridge's last phrase lands here, on the loop's start
    ". . . . . . . .",      ". . . . . . . .",      ". . . . . . . .",     ". . . . . . . .",
    ". . . . . . . .",      ". . . . . . . .",      ". . . . . . . .",     "E5 - - D5 C5 - D5 E5",
    "F5 - E5 - C5 - A4 -",  "G4 - C5 - E5 - G5 -",  "D5 - - - B4 - . .",   "E5 - - D5 C5 - D5 E5",
    "A5 - G5 - F5 - E5 -",  "G5 - E5 - C5 - E5 D5", "D5 - - - - - . .",    "A5 - - G5 E5 - G5 A5",
    "C6 - A5 - F5 - A5 C6", "G5 - E5 - G5 - C6 -",  "B5 - - A5 G5 - D5 -", "E5 - A5 - C6 - B5 A5",
    "A5 - - - G5 F5 E5 F5", "G5 - - - E5 - C5 -",   "D5 - - - B4 - D5 -",  ". . . . . . . .",
    ". . . . . . . .",      ". . . . . . . .",      ". . . . . . . .",     "D5 - - - F5 - - -",
    "E5 - - - C5 - - -",    "A5 - - - - - G5 F5",   "E5 - - - G#5 - B5 -",
};

// Splits on spaces and drops empty words, so repeated spaces are harmless; the loop ends at the
// terminating zero.
std::vector<std::string> Split(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line;; ++p) {
        if (*p == ' ' || *p == 0) {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (*p == 0) return words;
        } else {
            word += *p;
        }
    }
}

void WriteLead(Track& lead) {
    for (int bar = 0; bar < kBars; ++bar) {
        std::vector<std::string> slots = Split(kLead[bar]);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] == "-" || slots[i] == ".") continue;
            // j scans the holds that follow; a rest or the next note ends the note.
            std::size_t j = i + 1;
            while (j < slots.size() && slots[j] == "-") ++j;
            // Eight slots per bar, each half a beat.
            double beat = bar * 4 + i * 0.5;
            // On-beat eighths 0.9, off-beat 0.78, and all 8 percent softer except in bars 17 to
            // 24.
            double velocity = (i % 2 == 0 ? 0.9 : 0.78) * (bar >= 16 && bar < 24 ? 1.0 : 0.92);
            // Each note stops 0.06 beats short of its slots, e.g. "E5 - -" gives 3 * 0.5 - 0.06 =
            // 1.44 beats.
            double beats = (j - i) * 0.5 - 0.06;
            if (bar == 0) beats = 3.2;  // the landing note rings into bar 2
            Lead(lead, beat, beats, Midi(slots[i]), velocity);
        }
    }
}

// Bar indices count from 0: the bridge is bars 25 to 28 and the build 29 to 32.
bool InBridge(int bar) { return bar >= 24 && bar < 28; }
bool InBuild(int bar) { return bar >= 28; }

void WriteBassAndPad(Track& bass, Track& pad) {
    for (int bar = 0; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        // Each chord is held 3.9 of the bar's 4 beats, and its release overlaps the next chord.
        for (const char* note : chord.notes) Pad(pad, bar * 4, 3.9, Midi(note), InBridge(bar) ? 1.15 : 1.0);
        int root = Midi(chord.root);
        if (InBridge(bar)) {
            // In the bridge, two half-bar notes: the root, then an octave above, softer.
            Bass(bass, bar * 4, 1.9, root, 0.7);
            Bass(bass, bar * 4 + 2, 1.9, root + 12, 0.6);
            continue;
        }
        // In bar indices 28 to 30 a step of 2 plays quarters, and since e stays even they are all
        // on the root; bar index 31 returns to eighths.
        int step = InBuild(bar) && bar < 31 ? 2 : 1;  // quarters while the build starts
        for (int e = 0; e < 8; e += step) {
            int midi = root + (e % 2 == 1 ? 12 : 0);
            // On odd bar indices outside the build the last eighth plays ten semitones above the
            // root, e.g. F1 (29) becomes 39.
            if (e == 7 && bar % 2 == 1 && !InBuild(bar)) midi = root + 10;  // a turn into the next bar
            double velocity = e % 2 == 0 ? 1.0 : 0.78;
            Bass(bass, bar * 4 + e * 0.5, step * 0.5 - 0.1, midi, velocity);
        }
    }
}

void WriteArpeggio(Track& arp) {
    static const int kPattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};  // up and down over the voicing, 4 = octave
    // The arpeggio enters at bar index 4, the fifth bar.
    for (int bar = 4; bar < kBars; ++bar) {
        const Chord& chord = kChords[bar];
        int sixteenths = InBridge(bar) ? 8 : 16;  // eighths in the bridge
        for (int s = 0; s < sixteenths; ++s) {
            int index = kPattern[s % 8];
            // Indices 0 to 3 pick voicing notes and 4 is the lowest note an octave up; everything
            // is then raised an octave, e.g. for A3 C4 E4 A4 index 0 gives 69 and index 4 gives
            // 81.
            int midi = (index == 4 ? Midi(chord.notes[0]) + 12 : Midi(chord.notes[index])) + 12;
            // 16 steps of a quarter beat, or 8 of half a beat in the bridge.
            double beat = bar * 4 + s * (4.0 / sixteenths);
            double velocity = (s % 4 == 0 ? 1.0 : 0.72) * (InBridge(bar) ? 0.7 : 1.0);
            Pluck(arp, beat, midi, velocity, s % 2 == 0 ? -0.4 : 0.4);
        }
    }
}

struct Drums {
    Track kick, snare, hats, cymbals;
};

void WriteDrums(Drums& kit) {
    for (int bar = 0; bar < kBars; ++bar) {
        double b = bar * 4;
        // Fills close each eight-bar section, on bars 8, 16 and 24.
        bool fill = bar == 7 || bar == 15 || bar == 23;
        // Crashes open each section, loudest at bar 17; a softer one marks the bridge.
        if (bar == 0 || bar == 8 || bar == 16) Crash(kit.cymbals, b, bar == 16 ? 1.0 : 0.85);
        if (bar == 24) Crash(kit.cymbals, b, 0.55);
        if (InBridge(bar)) {
            if (bar % 2 == 0) Kick(kit.kick, b, 0.6);
            for (int e = 0; e < 8; ++e) Hat(kit.hats, b + e * 0.5, e % 2 ? 0.55 : 0.35, 40);
            continue;
        }
        if (InBuild(bar)) {
            // Four kicks a bar, 0.05 louder each build bar, from 0.85 to 1.0.
            for (int q = 0; q < 4; ++q) Kick(kit.kick, b + q, 0.85 + 0.05 * (bar - 28));
            for (int e = 0; e < 8; ++e) Hat(kit.hats, b + e * 0.5, e % 2 ? 0.7 : 0.45, 40);
            // Bar 31 has eighth-note snares rising from 0.35 to 0.70; bar 32 doubles to sixteenths
            // rising from 0.45 to 0.975, leading into the loop's start.
            if (bar == 30) {
                for (int e = 0; e < 8; ++e) Snare(kit.snare, b + e * 0.5, 0.35 + 0.05 * e);
            }
            if (bar == 31) {
                for (int s = 0; s < 16; ++s) Snare(kit.snare, b + s * 0.25, 0.45 + 0.035 * s);
            }
            if (bar == 29) Snare(kit.snare, b + 1, 0.6), Snare(kit.snare, b + 3, 0.7);
            continue;
        }
        // Regular bars: kicks on beats 1, 3 and the half beat after 3, snares on 2 and 4, the
        // fourth softer in a fill and followed by three rising sixteenths.
        Kick(kit.kick, b, 1.0);
        Kick(kit.kick, b + 2, 0.95);
        Kick(kit.kick, b + 2.5, 0.7);
        Snare(kit.snare, b + 1, 0.9);
        Snare(kit.snare, b + 3, fill ? 0.8 : 0.95);
        if (fill) {
            Snare(kit.snare, b + 3.25, 0.55);
            Snare(kit.snare, b + 3.5, 0.7);
            Snare(kit.snare, b + 3.75, 0.85);
        }
        for (int s = 0; s < 16; ++s) {
            // Open hat on step 14, the last off-beat eighth, in odd bar indices, with decay 9
            // instead of 42 so it rings.
            bool open = s == 14 && bar % 2 == 1 && !fill;
            // Even sixteenths are the eighths; odd ones are skipped except step 15 in bars whose
            // index is 2 more than a multiple of 4.
            if (s % 2 == 1 && !(s == 15 && bar % 4 == 2)) continue;  // eighths, with a 16th push now and then
            // Off-beat eighths (steps 2, 6, 10, 14) get 0.85, on-beats 0.55, the pushed sixteenth
            // 0.4.
            double velocity = s % 4 == 2 ? 0.85 : (s % 2 == 1 ? 0.4 : 0.55);
            Hat(kit.hats, b + s * 0.25, open ? 0.75 : velocity, open ? 9 : 42);
        }
    }
}

// ---- Effects. Each runs twice round the loop and keeps the second pass, so the state it
// starts the loop with is the one the loop's end leaves behind.

void PingPongDelay(const Track& in, Track& out, double beats, double feedback) {
    // Delay in frames: 0.75 beats is round(17108.87) = 17109.
    auto length = std::size_t(std::llround(beats * kFramesPerBeat));
    std::vector<float> left(length), right(length);
    std::size_t at = 0;
    double dampL = 0, dampR = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t n = 0; n < kFrames; ++n) {
            double delayedL = left[at], delayedR = right[at];
            dampL += 0.35 * (delayedL - dampL);  // the echoes darken as they repeat
            dampR += 0.35 * (delayedR - dampR);
            // Only the mono input enters the left line; the left echo feeds the right line and the
            // right echo feeds back into the left, so each repeat changes side.
            double mono = 0.5 * (in.left[n] + in.right[n]);
            left[at] = float(mono + dampR * feedback);
            right[at] = float(dampL * feedback);
            at = (at + 1) % length;
            // Pass 0 only fills the lines with the loop's last echoes; pass 1 starts from them and
            // is the one written.
            if (pass == 1) out.Add(n, dampL, dampR);
        }
    }
}

struct Comb {
    std::vector<float> buffer;
    std::size_t at = 0;
    double store = 0;
    // Returns the value written one buffer length ago and feeds back a one-pole low-passed copy of
    // it; the buffer must not be empty, since at wraps by its size.
    double Run(double in, double feedback, double damp) {
        double y = buffer[at];
        store = y * (1 - damp) + store * damp;
        buffer[at] = float(in + store * feedback);
        at = (at + 1) % buffer.size();
        return y;
    }
};

struct Allpass {
    std::vector<float> buffer;
    std::size_t at = 0;
    double Run(double in) {
        double b = buffer[at];
        buffer[at] = float(in + b * 0.5);
        at = (at + 1) % buffer.size();
        return b - in;
    }
};

void Reverb(const Track& in, Track& out) {
    static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int kAllpasses[] = {556, 441, 341, 225};
    constexpr int kSpread = 23;
    std::vector<Comb> combs[2];
    std::vector<Allpass> allpasses[2];
    for (int side = 0; side < 2; ++side) {
        // The right side's lines are 23 frames longer than the left's, so the two sides differ.
        for (int c : kCombs) combs[side].push_back({std::vector<float>(c + side * kSpread)});
        for (int a : kAllpasses) allpasses[side].push_back({std::vector<float>(a + side * kSpread)});
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int64_t n = 0; n < kFrames; ++n) {
            // A mono sum, scaled down hard because eight combs with 0.84 feedback are added
            // together.
            double input = 0.012 * (in.left[n] + in.right[n]);
            double wet[2];
            for (int side = 0; side < 2; ++side) {
                double sum = 0;
                for (Comb& comb : combs[side]) sum += comb.Run(input, 0.84, 0.3);
                for (Allpass& allpass : allpasses[side]) sum = allpass.Run(sum);
                wet[side] = sum;
            }
            if (pass == 1) out.Add(n, wet[0], wet[1]);
        }
    }
}

void Mix(Track& master, const Track& track, double gain) {
    // All tracks share kFrames, so Add never wraps here.
    for (std::int64_t n = 0; n < kFrames; ++n) master.Add(n, track.left[n] * gain, track.right[n] * gain);
}

// Removes DC and the lowest rumble; two passes like the effects.
void HighPass(Track& track) {
    // Each channel starts from zero state and keeps it across both passes, so pass 1's first
    // sample follows on from the loop's end.
    for (std::vector<float>* channel : {&track.left, &track.right}) {
        double previousIn = 0, previousOut = 0;
        // A separate vector because pass 1 reads the unfiltered samples again.
        std::vector<float> result(kFrames);
        for (int pass = 0; pass < 2; ++pass) {
            for (std::int64_t n = 0; n < kFrames; ++n) {
                double x = (*channel)[n];
                double y = 0.9972 * (previousOut + x - previousIn);  // about 20 Hz
                previousIn = x;
                previousOut = y;
                if (pass == 1) result[n] = float(y);
            }
        }
        *channel = std::move(result);
    }
}

void WriteLe(std::FILE* file, std::uint32_t value, int bytes) {
    // Low byte first: 0x1234 in 2 bytes is written as 0x34, 0x12.
    for (int i = 0; i < bytes; ++i) std::fputc(int((value >> (8 * i)) & 0xFF), file);
}

bool WriteWave(const char* path, const Track& track, double gain) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    // 2,919,914 frames of 4 bytes, 11,679,656, fits in 32 bits; the RIFF size is that plus the 36
    // header bytes after it.
    std::uint32_t dataBytes = std::uint32_t(kFrames * 4);
    std::fwrite("RIFF", 1, 4, file);
    WriteLe(file, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    WriteLe(file, 16, 4);
    // PCM, 2 channels, the rate, 176,400 bytes per second, 4 bytes per frame, 16 bits per sample.
    WriteLe(file, 1, 2);
    WriteLe(file, 2, 2);
    WriteLe(file, kRate, 4);
    WriteLe(file, kRate * 4, 4);
    WriteLe(file, 4, 2);
    WriteLe(file, 16, 2);
    std::fwrite("data", 1, 4, file);
    WriteLe(file, dataBytes, 4);
    // Its own generator from the default state, independent of the drums' shared noise and the
    // same on every run.
    Noise dither;
    for (std::int64_t n = 0; n < kFrames; ++n) {
        for (float sample : {track.left[n], track.right[n]}) {
            // Averaging two uniform values gives triangular dither within one step either side.
            double tpdf = (dither.Next() + dither.Next()) * 0.5;
            long value = std::lround(sample * gain * 32767.0 + tpdf);
            // Clamped to the 16-bit range, then masked so negatives are written as two's
            // complement: -1 becomes 0xFFFF.
            WriteLe(file, std::uint32_t(std::clamp(value, -32768L, 32767L)) & 0xFFFF, 2);
        }
    }
    return std::fclose(file) == 0;
}

double Peak(const Track& track) {
    double peak = 0;
    for (std::int64_t n = 0; n < kFrames; ++n) {
        peak = std::max({peak, std::fabs(double(track.left[n])), std::fabs(double(track.right[n]))});
    }
    return peak;
}

}  // namespace

// Order matters: the echo send is delayed before the reverb send, which includes the echoes, and
// the master is high-passed before its peak is measured, so the gain scales the finished mix.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_tune OUT.wav\n");
        return 2;
    }
    Track bass, pad, arp, lead, drums;
    Drums kit;
    WriteBassAndPad(bass, pad);
    WriteArpeggio(arp);
    WriteLead(lead);
    WriteDrums(kit);
    Mix(drums, kit.kick, 1.0);
    Mix(drums, kit.snare, 1.0);
    Mix(drums, kit.hats, 1.0);
    Mix(drums, kit.cymbals, 1.0);

    Track echoSend, echoes, reverbSend, reverb, master;
    Mix(echoSend, lead, 0.5);
    Mix(echoSend, arp, 0.45);
    // Lead and arpeggio echo every three quarters of a beat, each repeat at 0.42 of the last
    // before damping.
    PingPongDelay(echoSend, echoes, 0.75, 0.42);
    Mix(reverbSend, pad, 1.0);
    Mix(reverbSend, lead, 0.8);
    Mix(reverbSend, arp, 0.6);
    Mix(reverbSend, drums, 0.35);
    Mix(reverbSend, echoes, 0.5);
    Reverb(reverbSend, reverb);

    Mix(master, bass, 1.0);
    Mix(master, pad, 0.75);
    Mix(master, arp, 0.8);
    Mix(master, lead, 1.0);
    Mix(master, drums, 0.9);
    Mix(master, echoes, 0.45);
    Mix(master, reverb, 1.0);
    HighPass(master);

    // Gain 0.8 / peak puts the loudest sample at 0.8 of full scale before dither; e.g. a peak of 2
    // gives gain 0.4.
    double peak = Peak(master);
    double gain = 0.8 / peak;  // leaves room for the encoder's overshoot
    std::printf("peak before scaling %.3f, gain %.3f\n", peak, gain);
    if (!WriteWave(argv[1], master, gain)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
