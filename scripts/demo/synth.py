"""Instruments and the mix: turns note events into a stereo signal."""

import numpy as np

RATE = 44100


def midi_hz(note):
    return 440.0 * 2.0 ** ((note - 69) / 12.0)


def envelope(length, attack, decay, sustain, release):
    """An ADSR envelope of `length` samples; times in seconds."""
    n = np.arange(length) / RATE
    env = np.where(n < attack, n / max(attack, 1e-4),
                   sustain + (1 - sustain) * np.exp(-(n - attack) / max(decay, 1e-4)))
    tail = int(release * RATE)
    if tail and length > tail:
        env[-tail:] *= np.linspace(1, 0, tail)
    return env


def additive(freq, length, partials, detune=0.0):
    """Sum of harmonics with the given amplitudes, each slightly detuned."""
    t = np.arange(length) / RATE
    out = np.zeros(length)
    for k, amp in enumerate(partials, start=1):
        if freq * k > RATE / 2.2:
            break
        spread = 1.0 + detune * (k % 3 - 1) * 0.001
        out += amp * np.sin(2 * np.pi * freq * k * spread * t)
    return out


# Each voice: partial amplitudes and an envelope (attack, decay, sustain,
# release) chosen to suggest a familiar instrument.
VOICES = {
    "piano": ([1, 0.5, 0.3, 0.15, 0.08, 0.04], (0.004, 0.35, 0.18, 0.08)),
    "pluck": ([1, 0.6, 0.35, 0.2, 0.12, 0.06, 0.03], (0.002, 0.18, 0.0, 0.05)),
    "pad": ([1, 0.35, 0.2, 0.1], (0.25, 0.8, 0.7, 0.4)),
    "organ": ([1, 0.8, 0.0, 0.5, 0.0, 0.3], (0.02, 0.2, 0.85, 0.08)),
    "flute": ([1, 0.2, 0.08], (0.06, 0.3, 0.8, 0.1)),
    "bell": ([1, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12], (0.002, 0.9, 0.0, 0.2)),
    "bass": ([1, 0.45, 0.15], (0.006, 0.25, 0.55, 0.06)),
    "saw": ([1 / k for k in range(1, 12)], (0.01, 0.3, 0.5, 0.08)),
}


def render_note(voice, note, seconds, velocity):
    partials, (a, d, s, r) = VOICES[voice]
    length = max(int(seconds * RATE), 64)
    tone = additive(midi_hz(note), length, partials, detune=2.0 if voice == "pad" else 0.0)
    if voice == "flute":  # a gentle vibrato after the attack
        t = np.arange(length) / RATE
        tone *= 1 + 0.04 * np.sin(2 * np.pi * 5.5 * t) * np.clip(t - 0.2, 0, 1)
    return velocity * tone * envelope(length, a, d, s, r)


def render_drum(kind, rng):
    if kind == "kick":
        n = int(0.35 * RATE)
        t = np.arange(n) / RATE
        freq = 45 + 90 * np.exp(-t * 30)
        return 0.9 * np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-t * 9)
    if kind == "snare":
        n = int(0.2 * RATE)
        t = np.arange(n) / RATE
        noise = rng.standard_normal(n)
        noise = noise - np.concatenate(([0], noise[:-1])) * 0.6
        return 0.35 * noise * np.exp(-t * 22) + 0.3 * np.sin(2 * np.pi * 190 * t) * np.exp(-t * 30)
    n = int(0.06 * RATE)  # hat
    noise = rng.standard_normal(n)
    noise = noise - np.concatenate(([0], noise[:-1]))
    return 0.12 * noise * np.exp(-np.arange(n) / RATE * 70)


def reverb(signal, amount):
    """A few decaying echoes, enough to give the dry voices a room."""
    out = signal.copy()
    for delay, gain in ((0.031, 0.5), (0.047, 0.42), (0.071, 0.36), (0.113, 0.28), (0.167, 0.2)):
        shift = int(delay * RATE)
        out[shift:] += amount * gain * signal[:-shift]
    return out


def mix(events, drums, seconds, seed, room):
    """Renders (start, duration, note, voice, velocity, pan) events and
    (start, kind) drum hits into a normalised stereo array of `seconds`."""
    rng = np.random.default_rng(seed)
    total = int(seconds * RATE) + RATE
    left = np.zeros(total)
    right = np.zeros(total)
    for start, duration, note, voice, velocity, pan in events:
        tone = render_note(voice, note, duration, velocity)
        at = int(start * RATE)
        end = min(total, at + len(tone))
        left[at:end] += tone[: end - at] * np.sqrt(1 - pan)
        right[at:end] += tone[: end - at] * np.sqrt(pan)
    for start, kind in drums:
        hit = render_drum(kind, rng)
        at = int(start * RATE)
        end = min(total, at + len(hit))
        left[at:end] += hit[: end - at] * 0.7
        right[at:end] += hit[: end - at] * 0.7
    left, right = reverb(left, room), reverb(right, room)
    stereo = np.stack([left, right], axis=1)[: int(seconds * RATE)]
    fade = int(1.5 * RATE)
    stereo[-fade:] *= np.linspace(1, 0, fade)[:, None]
    peak = np.max(np.abs(stereo)) or 1.0
    return stereo * (0.89 / peak)


def write_wav(path, stereo):
    import wave
    pcm = (np.clip(stereo, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(pcm.tobytes())
