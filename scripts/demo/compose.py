"""Short pieces from a few rules: a chord progression, a bass line, an
accompaniment pattern, a melody built from a repeated motif, and drums."""

import random

MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]


def scale_note(root, scale, degree):
    """The MIDI note of scale `degree` (0 = tonic, may be negative or past 6)."""
    octave, step = divmod(degree, 7)
    return root + 12 * octave + scale[step]


def chord(root, scale, degree, size=3):
    return [scale_note(root, scale, degree + 2 * i) for i in range(size)]


def compose(piece):
    """Note events and drum hits for `piece` (a dict, see catalogue.py) and
    its length in seconds."""
    rng = random.Random(piece["seed"])
    root = piece["root"]
    scale = MAJOR if piece["mode"] == "major" else MINOR
    beat = 60.0 / piece["bpm"]
    bar = 4 * beat
    progression = piece["progression"]
    bars = piece["bars"]
    events, drums = [], []

    # A two-bar motif of (beats, scale step) that the melody repeats and varies.
    rhythms = [[1, 0.5, 0.5, 1, 1], [0.5, 0.5, 1, 0.5, 0.5, 1], [1.5, 0.5, 1, 1], [1, 1, 0.5, 0.5, 1]]
    motif = []
    for _ in range(2):
        steps = rhythms[rng.randrange(len(rhythms))]
        motif.append([(length, rng.choice([-2, -1, 1, 1, 2, 0])) for length in steps])

    melody_from = 2 if bars > 8 else 1
    degree = 4  # the melody starts on the fifth above the tonic
    for b in range(bars):
        start = b * bar
        chord_degree = progression[b % len(progression)]
        tones = chord(root, scale, chord_degree, 4 if piece.get("sevenths") else 3)
        last = b == bars - 1

        # Bass: the chord's root on beats one and three, a passing note on four.
        bass_root = tones[0] - 24
        events.append((start, beat * 1.8, bass_root, "bass", 0.55, 0.5))
        if not last:
            events.append((start + 2 * beat, beat * 1.4, bass_root + (7 if b % 2 else 0), "bass", 0.5, 0.5))
            events.append((start + 3.5 * beat, beat * 0.45, bass_root + 12, "bass", 0.3, 0.5))

        # Accompaniment.
        style = piece["accompaniment"]
        voice = piece["chord_voice"]
        if style == "pad" or last:
            for i, note in enumerate(tones):
                events.append((start, bar * (1.6 if last else 1.05), note - 12, voice, 0.22, 0.3 + 0.13 * i))
        elif style == "arpeggio":
            pattern = [0, 1, 2, 1, 3 % len(tones), 1, 2, 1]
            for i, index in enumerate(pattern):
                events.append((start + i * beat / 2, beat * 0.9, tones[index] - 12, voice, 0.24, 0.25))
        elif style == "strum":
            for hit in (0, 1.5, 2.5, 3):
                for i, note in enumerate(tones):
                    events.append((start + hit * beat + i * 0.012, beat * 1.2, note - 12, voice, 0.18, 0.35))

        # Melody: the motif, moved to follow the chords, with a new turn in
        # every fourth bar; the last bar rests on the tonic.
        if b >= melody_from and not last:
            phrase = motif[b % 2]
            if b % 4 == 3:
                phrase = [(length, rng.choice([-1, 1, 2, -2])) for length, _ in phrase]
            t = 0.0
            for i, (length, step) in enumerate(phrase):
                degree += step
                if i == 0:  # strong beats land on a chord tone
                    targets = [chord_degree + k for k in (0, 2, 4, 7, 9, 11)]
                    degree = min(targets, key=lambda d: abs(d - degree))
                degree = max(0, min(degree, 11))
                note = scale_note(root, scale, degree)
                events.append((start + t * beat, length * beat * 0.95, note, piece["lead"], 0.42, 0.62))
                t += length
        elif last:
            events.append((start, bar * 1.5, scale_note(root, scale, 7), piece["lead"], 0.4, 0.62))

        # Drums.
        if piece.get("drums") and not last:
            for k in range(4):
                at = start + k * beat
                if k in (0, 2):
                    drums.append((at, "kick"))
                if k in (1, 3):
                    drums.append((at, "snare"))
                drums.append((at, "hat"))
                drums.append((at + beat / 2, "hat"))
    return events, drums, bars * bar + 1.5
