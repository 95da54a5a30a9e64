# SPDX-License-Identifier: MIT
"""Signal helpers for the continental channel style: loudness, filters,
noise beds, reverb, fades and the station's gated compressor.

All audio is float32, shape (n, 2), 48 kHz, full scale = 1.0.
"""
import numpy as np
from scipy import signal

RATE = 48000


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return np.zeros((samples(seconds), 2), dtype=np.float32)


def stereo(mono):
    mono = np.asarray(mono, dtype=np.float32)
    return np.stack([mono, mono], axis=1)


def fit(x, n):
    """Crops or zero-pads x to n samples."""
    if len(x) >= n:
        return x[:n]
    out = np.zeros((n, 2), dtype=np.float32)
    out[: len(x)] = x
    return out


def db(value):
    return 10.0 ** (value / 20.0)


def rms_db(x):
    p = float(np.mean(np.square(x, dtype=np.float64))) if len(x) else 0.0
    return 10.0 * np.log10(p + 1e-20)


# ---------------------------------------------------------------- loudness
def _k_weighting():
    # BS.1770 pre-filter (high shelf) and RLB high-pass, 48 kHz coefficients.
    b1 = [1.53512485958697, -2.69169618940638, 1.19839281085285]
    a1 = [1.0, -1.69065929318241, 0.73248077421585]
    b2 = [1.0, -2.0, 1.0]
    a2 = [1.0, -1.99004745483398, 0.99007225036621]
    return (b1, a1), (b2, a2)


_KW = _k_weighting()


def loudness(x):
    """Integrated loudness (LUFS) with the absolute and relative gates."""
    if len(x) < RATE // 2:
        return -70.0
    y = signal.lfilter(_KW[0][0], _KW[0][1], x, axis=0)
    y = signal.lfilter(_KW[1][0], _KW[1][1], y, axis=0)
    power = np.square(y).sum(axis=1)
    block, hop = int(0.4 * RATE), int(0.1 * RATE)
    c = np.concatenate([[0.0], np.cumsum(power)])
    starts = np.arange(0, len(power) - block + 1, hop)
    z = (c[starts + block] - c[starts]) / block
    lk = -0.691 + 10 * np.log10(z + 1e-20)
    z = z[lk > -70]
    if len(z) == 0:
        return -70.0
    rel = -0.691 + 10 * np.log10(z.mean()) - 10
    z2 = z[(-0.691 + 10 * np.log10(z + 1e-20)) > rel]
    if len(z2) == 0:
        return -70.0
    return float(-0.691 + 10 * np.log10(z2.mean()))


def set_loudness(x, target):
    current = loudness(x)
    if current <= -69:
        return x
    return (x * db(target - current)).astype(np.float32)


# ---------------------------------------------------------------- filters
def butter(x, kind, freq, order=2):
    sos = signal.butter(order, freq, btype=kind, fs=RATE, output="sos")
    return signal.sosfilt(sos, x, axis=0).astype(np.float32)


def band(x, low, high, order=2):
    sos = signal.butter(order, [low, high], btype="bandpass", fs=RATE, output="sos")
    return signal.sosfilt(sos, x, axis=0).astype(np.float32)


def peaking(x, freq, gain_db, q=1.0):
    """RBJ peaking equaliser."""
    a = 10 ** (gain_db / 40)
    w = 2 * np.pi * freq / RATE
    alpha = np.sin(w) / (2 * q)
    b = [1 + alpha * a, -2 * np.cos(w), 1 - alpha * a]
    aa = [1 + alpha / a, -2 * np.cos(w), 1 - alpha / a]
    return signal.lfilter(b, aa, x, axis=0).astype(np.float32)


def tilt(x, rng, amount_db):
    """A gentle spectral tilt: low shelf one way, presence the other."""
    y = peaking(x, rng.uniform(150, 400), -amount_db / 2, 0.7)
    return peaking(y, rng.uniform(2500, 6000), amount_db / 2, 0.7)


# ---------------------------------------------------------------- noise beds
def pink(rng, n, channels=2):
    white = rng.standard_normal((n, channels))
    b = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
    a = [1, -2.494956002, 2.017265875, -0.522189400]
    y = signal.lfilter(b, a, white, axis=0)
    y /= np.sqrt(np.mean(y ** 2)) + 1e-12
    return y.astype(np.float32)


def brown(rng, n, channels=2):
    y = signal.lfilter([1.0], [1.0, -0.995], rng.standard_normal((n, channels)), axis=0)
    y = butter(y, "highpass", 25)
    y /= np.sqrt(np.mean(y ** 2)) + 1e-12
    return y.astype(np.float32)


def slow_envelope(rng, n, rate_hz, depth_db):
    """A random slowly varying gain curve (linear), depth in dB peak-to-peak."""
    points = max(2, int(n / RATE * rate_hz) + 2)
    values = rng.uniform(-depth_db / 2, depth_db / 2, points)
    curve = np.interp(np.arange(n), np.linspace(0, n, points), values)
    return db(curve).astype(np.float32)


def room_tone(rng, seconds, level_db):
    n = samples(seconds)
    bed = pink(rng, n)
    bed = butter(bed, "lowpass", rng.uniform(2000, 7000))
    bed = butter(bed, "highpass", rng.uniform(40, 120))
    # mild hum from building services, not always
    if rng.random() < 0.4:
        t = np.arange(n) / RATE
        hum = np.sin(2 * np.pi * rng.choice([50, 100, 150]) * t) * 0.3
        bed += stereo(hum)
    bed *= slow_envelope(rng, n, 0.2, 2.0)[:, None]
    bed /= np.sqrt(np.mean(bed ** 2)) + 1e-12
    return (bed * db(level_db)).astype(np.float32)


def wind(rng, seconds, level_db):
    n = samples(seconds)
    bed = brown(rng, n)
    bed = butter(bed, "lowpass", rng.uniform(300, 900))
    bed *= slow_envelope(rng, n, 0.8, 12.0)[:, None]
    bed /= np.sqrt(np.mean(bed ** 2)) + 1e-12
    return (bed * db(level_db)).astype(np.float32)


def water(rng, seconds, level_db):
    n = samples(seconds)
    bed = pink(rng, n)
    bed = band(bed, rng.uniform(300, 800), rng.uniform(3000, 9000))
    env = slow_envelope(rng, n, 6.0, 8.0)
    bed *= env[:, None]
    bed /= np.sqrt(np.mean(bed ** 2)) + 1e-12
    return (bed * db(level_db)).astype(np.float32)


def birds(rng, seconds, level_db):
    n = samples(seconds)
    out = np.zeros((n, 2), dtype=np.float32)
    count = int(seconds * rng.uniform(0.5, 3))
    for _ in range(count):
        length = int(rng.uniform(0.05, 0.35) * RATE)
        start = int(rng.integers(0, max(1, n - length)))
        t = np.arange(length) / RATE
        f0 = rng.uniform(2000, 5000)
        f1 = f0 * rng.uniform(0.6, 1.6)
        phase = 2 * np.pi * np.cumsum(np.linspace(f0, f1, length)) / RATE
        tone = np.sin(phase + 3 * np.sin(2 * np.pi * rng.uniform(10, 40) * t))
        tone *= np.hanning(length)
        pan = rng.uniform(0.1, 0.9)
        amp = db(rng.uniform(-12, 0))
        out[start:start + length, 0] += tone * amp * (1 - pan)
        out[start:start + length, 1] += tone * amp * pan
    if rms_db(out) < -100:
        return out
    return (out / np.sqrt(np.mean(out ** 2) + 1e-12) * db(level_db)).astype(np.float32)


def murmur(rng, seconds, level_db):
    """Crowd or cafe babble: band-limited noise with syllabic modulation."""
    n = samples(seconds)
    bed = pink(rng, n)
    bed = band(bed, 200, rng.uniform(2500, 4500))
    mod = np.abs(signal.lfilter([1], [1, -0.9995], rng.standard_normal((n, 2)), axis=0))
    mod = butter(mod, "lowpass", 6)
    mod = mod / (mod.mean() + 1e-9)
    bed = bed * (0.6 + 0.4 * np.clip(mod, 0, 3))
    bed /= np.sqrt(np.mean(bed ** 2)) + 1e-12
    return (bed * db(level_db)).astype(np.float32)


def applause(rng, seconds, level_db):
    n = samples(seconds)
    claps = np.zeros((n, 2))
    count = int(seconds * rng.uniform(80, 200))
    idx = rng.integers(0, n, (count, 2))
    claps[idx[:, 0], 0] = rng.uniform(0.3, 1, count)
    claps[idx[:, 1], 1] = rng.uniform(0.3, 1, count)
    burst = rng.standard_normal(int(0.006 * RATE)) * np.exp(-np.arange(int(0.006 * RATE)) / 60)
    claps = signal.lfilter(burst, [1], claps, axis=0)
    claps = band(claps, 500, 8000)
    env = np.ones(n)
    rise, fall = int(min(0.4, seconds / 4) * RATE), int(min(1.5, seconds / 2) * RATE)
    env[:rise] = np.linspace(0, 1, rise)
    env[n - fall:] = np.linspace(1, 0, fall) ** 2
    claps *= env[:, None]
    claps /= np.sqrt(np.mean(claps ** 2)) + 1e-12
    return (claps * db(level_db)).astype(np.float32)


def impact(rng, seconds, level_db):
    """A film hit or explosion: low rumble burst with a fast attack."""
    n = samples(seconds)
    bed = brown(rng, n)
    bed = butter(bed, "lowpass", rng.uniform(200, 1500))
    env = np.exp(-np.arange(n) / (RATE * rng.uniform(0.15, 0.8)))
    bed *= env[:, None]
    bed /= np.max(np.abs(bed)) + 1e-9
    return (bed * db(level_db)).astype(np.float32)


def whoosh(rng, seconds, level_db):
    n = samples(seconds)
    bed = pink(rng, n)
    centre = np.linspace(rng.uniform(300, 800), rng.uniform(2000, 6000), n)
    # crude sweep: blend of a low and a high band following the centre
    lo = band(bed, 200, 900)
    hi = band(bed, 1500, 7000)
    w = ((centre - centre.min()) / (np.ptp(centre) + 1e-9))[:, None]
    out = lo * (1 - w) + hi * w
    out *= np.hanning(n)[:, None]
    out /= np.sqrt(np.mean(out ** 2)) + 1e-12
    return (out * db(level_db)).astype(np.float32)


# ---------------------------------------------------------------- space
def reverb(rng, x, rt60, wet_db, width=1.0):
    """Convolution with a decaying-noise impulse response, one per channel."""
    if len(x) == 0:
        return x
    length = int(min(rt60, 2.0) * RATE)
    t = np.arange(length) / RATE
    decay = np.exp(-6.9 * t / rt60)
    ir = rng.standard_normal((length, 2)) * decay[:, None]
    ir = butter(ir, "lowpass", rng.uniform(3000, 8000))
    ir[:, 1] = width * ir[:, 1] + (1 - width) * ir[:, 0]
    ir /= np.sqrt(np.sum(ir ** 2, axis=0)) + 1e-12
    mono = x.mean(axis=1)
    wet = np.stack([signal.fftconvolve(mono, ir[:, 0])[: len(x)],
                    signal.fftconvolve(mono, ir[:, 1])[: len(x)]], axis=1)
    return (x + wet * db(wet_db)).astype(np.float32)


def pan(mono, position, width_noise=0.0):
    """Constant-power pan of a mono signal, position -1 (left) .. 1 (right)."""
    angle = (position + 1) * np.pi / 4
    return np.stack([mono * np.cos(angle), mono * np.sin(angle)], axis=1).astype(np.float32) * 1.41421


def width(x, amount):
    """Scales the side signal of a stereo item."""
    mid = (x[:, 0] + x[:, 1]) / 2
    side = (x[:, 0] - x[:, 1]) / 2 * amount
    return np.stack([mid + side, mid - side], axis=1).astype(np.float32)


def near_mono(rng, x, correlation):
    """Folds an item to mono keeping a faint side signal, so the channels
    correlate at about `correlation` but never match exactly."""
    mid = (x[:, 0] + x[:, 1]) / 2
    side = (x[:, 0] - x[:, 1]) / 2
    p_mid = float(np.mean(mid.astype(np.float64) ** 2))
    if p_mid < 1e-14:
        return x
    p_side = float(np.mean(side.astype(np.float64) ** 2))
    if p_side < 1e-4 * p_mid:
        # an item mixed mono: the decorrelation of the distribution path
        d = int(rng.integers(1, 4))
        side = np.concatenate([np.zeros(d), mid[:-d]]) - mid
        side = butter(side[:, None], "highpass", 200)[:, 0]
        p_side = float(np.mean(side.astype(np.float64) ** 2)) + 1e-20
    ratio = (1 - correlation) / (1 + correlation)
    side = side * np.sqrt(ratio * p_mid / p_side)
    return np.stack([mid + side, mid - side], axis=1).astype(np.float32)


# ---------------------------------------------------------------- shaping
def fade(x, head, tail, shape="lin"):
    x = x.copy()
    h, t = int(head * RATE), int(tail * RATE)
    if h > 0:
        ramp = np.linspace(0, 1, min(h, len(x)))
        x[: len(ramp)] *= (ramp ** 2 if shape == "sq" else ramp)[:, None]
    if t > 0:
        ramp = np.linspace(1, 0, min(t, len(x)))
        x[len(x) - len(ramp):] *= (ramp ** 2 if shape == "sq" else ramp)[:, None]
    return x


def duck(bed, voice, depth_db, rng):
    """Lowers a music bed under a voice, with program-style slow gain moves."""
    env = np.abs(voice).max(axis=1)
    env = butter(env[:, None], "lowpass", 3, order=1)[:, 0]
    active = np.clip(env / (np.max(env) * 0.1 + 1e-9), 0, 1)
    gain = db(-depth_db * active)
    return (bed * gain[:, None]).astype(np.float32)


def mix(base, layer, offset=0, gain=1.0):
    """Adds layer into base (in place) at sample offset, cropped to base."""
    if offset >= len(base) or len(layer) == 0:
        return base
    end = min(len(base), offset + len(layer))
    base[offset:end] += layer[: end - offset] * gain
    return base


class StationProcessor:
    """A gentle gated broadband compressor that runs over the whole output.

    The gain only moves while the input is above the gate; in pauses and
    silences it holds, so quiet passages are not pumped up."""

    def __init__(self, rng):
        self.threshold = rng.uniform(-30, -22)
        self.ratio = rng.uniform(1.4, 2.5)
        self.gate = rng.uniform(-55, -45)
        self.block = int(0.005 * RATE)
        self.attack = np.exp(-self.block / (rng.uniform(0.01, 0.05) * RATE))
        self.release = np.exp(-self.block / (rng.uniform(0.3, 1.2) * RATE))
        self.makeup = rng.uniform(0.0, 2.0)
        self.env = 0.0
        self.env_coef = np.exp(-self.block / (0.03 * RATE))
        self.gain = 0.0  # dB
        self.carry = np.zeros((0, 2), dtype=np.float32)

    def describe(self):
        return (f"threshold {self.threshold:.1f} dBFS, ratio {self.ratio:.2f}, "
                f"gate {self.gate:.0f} dBFS, makeup {self.makeup:.1f} dB")

    def process(self, x, final=False):
        x = np.concatenate([self.carry, x]) if len(self.carry) else x
        blocks = len(x) // self.block
        length = len(x)
        if final and len(x) % self.block:
            blocks += 1
            x = np.concatenate([x, np.zeros((blocks * self.block - len(x), 2), np.float32)])
        usable = blocks * self.block
        self.carry = x[usable:].copy()
        if blocks == 0:
            return np.zeros((0, 2), dtype=np.float32)
        y = x[:usable]
        power = np.square(y.reshape(blocks, self.block, 2), dtype=np.float64).mean(axis=(1, 2))
        gains = np.empty(blocks)
        env, gain = self.env, self.gain
        thr, slope, gate = self.threshold, 1 - 1 / self.ratio, self.gate
        ec, at, rl = self.env_coef, self.attack, self.release
        for i in range(blocks):
            env = ec * env + (1 - ec) * power[i]
            level = 10 * np.log10(env + 1e-20)
            if level > gate:
                target = -(level - thr) * slope if level > thr else 0.0
                coef = at if target < gain else rl
                gain = coef * gain + (1 - coef) * target
            gains[i] = gain
        self.env, self.gain = env, gain
        centres = np.arange(blocks) * self.block + self.block / 2
        curve = np.interp(np.arange(usable), centres, gains) + self.makeup
        out = y * db(curve).astype(np.float32)[:, None]
        # safety: soft clip only what exceeds -0.5 dBFS
        knee = db(-0.5)
        over = np.abs(out) > knee
        if over.any():
            v = out[over]
            out[over] = np.sign(v) * (knee + (1 - knee) * np.tanh((np.abs(v) - knee) / (1 - knee)))
        if final:
            out = out[: length]
        return out
