# SPDX-License-Identifier: MIT
"""Signal processing for the satellite channel style: loudness, dynamics,
filters, reverb, stereo image. All audio is float32, shape (n, 2)."""
import numpy as np
from scipy import signal, ndimage


def db(x):
    return 10.0 ** (x / 20.0)


def stereo(mono):
    mono = np.asarray(mono, np.float32)
    return np.stack([mono, mono], axis=1)


def fit(x, n):
    """Cuts or pads (with zeros) a stereo array to n samples."""
    if len(x) >= n:
        return x[:n]
    out = np.zeros((n, 2), np.float32)
    out[: len(x)] = x
    return out


def fade(x, head, tail, sr, shape="cos"):
    """Fades the first head and last tail seconds in place."""
    n = len(x)
    for seconds, at_start in ((head, True), (tail, False)):
        m = min(n, int(round(seconds * sr)))
        if m <= 1:
            continue
        ramp = np.linspace(0.0, 1.0, m, dtype=np.float32)
        if shape == "cos":
            ramp = 0.5 - 0.5 * np.cos(np.pi * ramp)
        elif shape == "exp":
            ramp = ramp ** 3
        if at_start:
            x[:m] *= ramp[:, None]
        else:
            x[n - m:] *= ramp[::-1, None]
    return x


# ---------------------------------------------------------------- loudness

def _k_weighting(sr):
    """ITU-R BS.1770 K-weighting (shelf + high-pass) for any rate."""
    f0, g, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = np.tan(np.pi * f0 / sr)
    vh, vb = 10 ** (g / 20), 10 ** (g / 20) ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    b1 = [(vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0]
    a1 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    f0, q = 38.13547087602444, 0.5003270373238773
    k = np.tan(np.pi * f0 / sr)
    a0 = 1 + k / q + k * k
    b2 = [1.0, -2.0, 1.0]
    a2 = [1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0]
    return np.array([b1 + a1, b2 + a2])


def loudness(x, sr):
    """Integrated loudness in LUFS (gated, BS.1770-4)."""
    if len(x) < int(0.4 * sr):
        x = np.concatenate([x, np.zeros((int(0.4 * sr) - len(x) + 1, 2), np.float32)])
    y = signal.sosfilt(_k_weighting(sr), x, axis=0)
    p = (y.astype(np.float64) ** 2).sum(axis=1)
    step = int(0.1 * sr)
    c = np.concatenate([[0.0], np.cumsum(p)])
    nblk = (len(p) - 4 * step) // step + 1
    if nblk < 1:
        return -70.0
    starts = np.arange(nblk) * step
    z = (c[starts + 4 * step] - c[starts]) / (4 * step)
    lk = -0.691 + 10 * np.log10(z + 1e-20)
    z = z[lk > -70]
    if len(z) == 0:
        return -70.0
    rel = -0.691 + 10 * np.log10(z.mean()) - 10
    z = z[-0.691 + 10 * np.log10(z) > rel]
    return float(-0.691 + 10 * np.log10(z.mean() + 1e-20))


def normalise(x, sr, target):
    level = loudness(x, sr)
    if level <= -69:
        return x
    x *= np.float32(db(target - level))
    return x


# ---------------------------------------------------------------- dynamics

def block_levels(x, block):
    """RMS level (dBFS) of consecutive blocks of both channels."""
    n = len(x) // block
    if n == 0:
        return np.array([-120.0])
    p = (x[: n * block].astype(np.float32) ** 2).reshape(n, block * 2).mean(axis=1)
    return 10 * np.log10(p + 1e-12)


def compressor_gain(levels, threshold, ratio, attack_blocks, release_blocks, knee=6.0):
    """Gain (dB) per block of a feed-forward compressor on block levels."""
    over = levels - threshold
    want = np.where(over > knee / 2, -over * (1 - 1 / ratio),
                    np.where(over > -knee / 2, -(1 - 1 / ratio) * (over + knee / 2) ** 2 / (2 * knee), 0.0))
    a = np.exp(-1.0 / max(attack_blocks, 1e-3))
    r = np.exp(-1.0 / max(release_blocks, 1e-3))
    g = np.empty_like(want)
    state = 0.0
    for i, w in enumerate(want):
        coef = a if w < state else r
        state = coef * state + (1 - coef) * w
        g[i] = state
    return g


def apply_block_gain(x, gain_db, block, start=0):
    """Multiplies x (in place) by a per-block gain, interpolated per sample.
    start is the index of x's first sample in the block grid."""
    n = len(x)
    centres = (np.arange(len(gain_db)) + 0.5) * block
    t = np.arange(start, start + n, dtype=np.float64)
    g = np.interp(t, centres, gain_db).astype(np.float32)
    x *= db(g)[:, None]
    return x


def compress(x, sr, threshold, ratio, attack=0.005, release=0.15, makeup=0.0):
    block = max(1, int(0.005 * sr))
    lv = block_levels(x, block)
    g = compressor_gain(lv, threshold, ratio, attack / 0.005, release / 0.005) + makeup
    return apply_block_gain(x, g, block)


def limit(x, sr, ceiling_db=-1.0, release=0.05):
    """Look-ahead peak limiter without added delay (the gain looks ahead
    in the array, the audio is not shifted)."""
    ceiling = db(ceiling_db)
    peak = np.abs(x).max(axis=1)
    if peak.max() <= ceiling:
        return x
    win = max(3, int(0.003 * sr))
    env = ndimage.maximum_filter1d(peak, size=2 * win + 1, mode="nearest")
    gain = np.minimum(1.0, ceiling / np.maximum(env, 1e-9))
    # release: a running minimum followed by smoothing keeps gain below need
    rel = max(3, int(release * sr))
    gain = ndimage.minimum_filter1d(gain, size=win, mode="nearest")
    sm = signal.lfilter([1 - np.exp(-1 / rel)], [1, -np.exp(-1 / rel)], gain - 1.0, zi=[0.0])[0] + 1.0
    gain = np.minimum(gain, sm).astype(np.float32)
    gain = np.minimum(gain, ndimage.uniform_filter1d(gain, win, mode="nearest"))
    x *= gain[:, None]
    np.clip(x, -ceiling, ceiling, out=x)
    return x


# ---------------------------------------------------------------- filters

def highpass(x, sr, f, order=2):
    return signal.sosfilt(signal.butter(order, f, "highpass", fs=sr, output="sos"), x, axis=0).astype(np.float32)


def lowpass(x, sr, f, order=2):
    f = min(f, 0.45 * sr)
    return signal.sosfilt(signal.butter(order, f, "lowpass", fs=sr, output="sos"), x, axis=0).astype(np.float32)


def bandpass(x, sr, lo, hi, order=2):
    hi = min(hi, 0.45 * sr)
    return signal.sosfilt(signal.butter(order, [lo, hi], "bandpass", fs=sr, output="sos"), x, axis=0).astype(np.float32)


def shelf_tilt(x, sr, rng, amount_db):
    """Rough spectral tilt: mixes a low and a high band against the full band."""
    if abs(amount_db) < 0.3:
        return x
    hi = highpass(x, sr, rng.uniform(1500, 4000), 1)
    return (x + (db(amount_db) - 1.0) * hi).astype(np.float32)


def colour(x, sr, rng, low=(40, 180), high=(7000, 16000), tilt=(-4, 4)):
    """A random per-item equalisation."""
    x = highpass(x, sr, rng.uniform(*low), 2)
    x = lowpass(x, sr, rng.uniform(*high), 2)
    return shelf_tilt(x, sr, rng, rng.uniform(*tilt))


def telephone(x, sr):
    return bandpass(x, sr, 320, 3300, 4)


# ---------------------------------------------------------------- space

def reverb(x, sr, rng, rt60, wet):
    """Convolution with a decaying stereo noise tail."""
    if wet <= 0 or rt60 <= 0.02:
        return x
    n = int(min(rt60, 2.5) * sr)
    t = np.arange(n) / sr
    env = np.exp(-6.91 * t / rt60)
    ir = rng.standard_normal((n, 2)) * env[:, None]
    ir = lowpass(ir.astype(np.float32), sr, rng.uniform(3000, 9000), 1)
    ir[: int(0.005 * sr)] *= np.linspace(0, 1, int(0.005 * sr))[:, None]
    ir /= np.sqrt((ir ** 2).sum(axis=0, keepdims=True)) + 1e-9
    out = np.empty((len(x) + n - 1, 2), np.float32)
    for c in range(2):
        out[:, c] = signal.fftconvolve(x[:, c], ir[:, c])
    out *= wet
    out[: len(x)] += x * (1 - 0.5 * wet)
    return out[: len(x)]


def pan_width(x, width, balance=0.0):
    """Scales the side signal; balance in -1..1 shifts between channels."""
    m = 0.5 * (x[:, 0] + x[:, 1])
    s = 0.5 * (x[:, 0] - x[:, 1]) * width
    out = np.stack([m + s, m - s], axis=1)
    if balance:
        out[:, 0] *= np.float32(1 - max(0.0, balance) * 0.5)
        out[:, 1] *= np.float32(1 + min(0.0, balance) * 0.5)
    return out.astype(np.float32)


def place(mono, sr, pos):
    """Places a mono source in the stereo field (pos -1..1) with a small
    inter-channel delay, so the channels are not identical."""
    mono = np.asarray(mono, np.float32)
    gl, gr = np.cos((pos + 1) * np.pi / 4), np.sin((pos + 1) * np.pi / 4)
    d = int(abs(pos) * 0.0006 * sr)
    left, right = mono * gl, mono * gr
    if d:
        if pos > 0:
            left = np.concatenate([np.zeros(d, np.float32), left[:-d]])
        else:
            right = np.concatenate([np.zeros(d, np.float32), right[:-d]])
    out = np.stack([left, right], axis=1).astype(np.float32)
    return out * np.float32(np.sqrt(2))


def near_mono(x, rng, ratio):
    """Turns a stereo item into near-mono: the side signal is kept at
    ratio times the mid power (correlation about (1-ratio)/(1+ratio)), made
    from the item's own side signal or, where there is none, from a slightly
    delayed copy of the mid so the channels never become identical."""
    m = 0.5 * (x[:, 0] + x[:, 1])
    s = 0.5 * (x[:, 0] - x[:, 1])
    pm = float((m.astype(np.float64) ** 2).mean()) + 1e-20
    ps = float((s.astype(np.float64) ** 2).mean())
    if ps < pm * 1e-4:
        d = int(rng.integers(3, 12))
        s = np.concatenate([np.zeros(d, np.float32), m[:-d]]) - m if len(m) > d else m * 0
        ps = float((s.astype(np.float64) ** 2).mean()) + 1e-20
    s = s * np.float32(np.sqrt(ratio * pm / max(ps, 1e-20)))
    return np.stack([m + s, m - s], axis=1).astype(np.float32)


# ---------------------------------------------------------------- noises

def pink(n, rng):
    """Approximate pink noise (Voss-like filter on white noise)."""
    w = rng.standard_normal(n).astype(np.float32)
    b = [0.049922035, -0.095993537, 0.050612699, -0.004408786]
    a = [1, -2.494956002, 2.017265875, -0.522189400]
    y = signal.lfilter(b, a, w).astype(np.float32)
    return y / (y.std() + 1e-9)


def brown(n, rng):
    y = signal.lfilter([1.0], [1, -0.995], rng.standard_normal(n)).astype(np.float32)
    return y / (y.std() + 1e-9)


def noise_floor(n, sr, rng, level_db, kind=None):
    """A stereo noise floor at level_db dBFS RMS (room tone, hiss or hum)."""
    kind = kind or rng.choice(["pink", "hiss", "room", "hum"])
    if kind == "hum":
        t = np.arange(n) / sr
        f = rng.choice([50.0, 60.0])
        mono = sum(np.sin(2 * np.pi * f * k * t + rng.uniform(0, 6)) / k for k in (1, 2, 3, 5))
        mono = mono.astype(np.float32) + 0.3 * pink(n, rng)
        x = np.stack([mono, mono * 0.9 + 0.1 * pink(n, rng)], axis=1)
    else:
        x = np.stack([pink(n, rng), pink(n, rng)], axis=1)
        if kind == "room":
            x = lowpass(x, sr, rng.uniform(600, 2500), 2)
        elif kind == "hiss":
            x = highpass(x, sr, rng.uniform(1000, 4000), 1)
        x = (0.7 * x + 0.3 * x[:, ::-1]).astype(np.float32)
    rms = np.sqrt((x.astype(np.float64) ** 2).mean()) + 1e-12
    return (x * np.float32(db(level_db) / rms)).astype(np.float32)


def rms_db(x):
    return 10 * np.log10(float((x.astype(np.float64) ** 2).mean()) + 1e-20)
