#!/usr/bin/python3
"""Reference computations of the room-correction design, step by step in NumPy/SciPy.

    room_correction_oracle.py fft <dir>                 random 2^19 transform: fft_in_re/im, fft_out_re/im
    room_correction_oracle.py design <dir> <scenario>   synthetic captures and the expected design

A scenario is "separate", "combined", "separate-calibrated" or "combined-calibrated". The captures go
out as capture_<channel>_<position>.npy (int16), the expected figures as expected.json and the
expected taps and curves as expected_<name>.npy.
"""

import json
import math
import os
import sys

import numpy as np
from scipy import signal

FS = 48000
LN10 = 2.302585092994046
RATES = [44100, 48000, 88200, 96000, 176400, 192000]


def next_pow2(n):
    size = 1
    while size < n:
        size *= 2
    return size


# --- sweep and captures ---

def sweep(duration_ms):
    n = duration_ms * FS // 1000
    t = duration_ms / 1000.0
    l = math.log(1000.0)
    i = np.arange(n, dtype=np.float64)
    x = np.sin(2 * math.pi * 20.0 * t / l * (np.exp((i / FS) * l / t) - 1.0))
    w = np.ones(n)
    tail = i >= n - 1920
    w[tail] = 0.5 - 0.5 * np.cos(math.pi * (n - 1 - i[tail]) / 1920.0)
    head = i < 1920
    w[head] = 0.5 - 0.5 * np.cos(math.pi * i[head] / 1920.0)
    return x * w


def resample(s, rate):
    if rate == FS:
        return s
    count = int(round(len(s) * FS / rate))
    x = (rate / FS) * np.arange(count)
    return np.interp(x, np.arange(len(s)), s)


def block_rms(s, start, end):
    out = []
    b = start
    while b + 2400 <= end:
        out.append(math.sqrt(float(np.sum(s[b:b + 2400] ** 2)) / 2400.0))
        b += 2400
    return out


def median(values):
    v = sorted(values)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2.0


def quality(s, duration_ms, delay_ms=700, tail_ms=500):
    """The SNR (limited) of a valid recording; the recording's start is zeroed."""
    n = len(s)
    assert n >= 48000
    start = min(n, (delay_ms - 100) * FS // 1000)
    end = min(n, (duration_ms + delay_ms + 300) * FS // 1000)
    assert start < end
    peak = float(np.max(np.abs(s[start:end])))
    clipped = int(np.sum(np.abs(s[start:end]) >= 0.995))
    noise_start = n - 14400
    sweep_end = min(n, (duration_ms + delay_ms) * FS // 1000)
    minimum_noise = min(n, max(sweep_end, (duration_ms + delay_ms + tail_ms - 50) * FS // 1000))
    assert noise_start >= minimum_noise
    noise = median(block_rms(s, noise_start, n))
    blocks = block_rms(s, start, end)
    signal_rms = max(blocks) if blocks else 0.0
    snr = math.log(signal_rms / max(noise, 1e-7)) * 20.0 / LN10
    assert peak >= 0.004 and clipped <= (end - start) // 1000 and snr >= 12, (peak, clipped, snr)
    s[:start] = 0.0
    return min(max(snr, 0.0), 120.0)


# --- impulse responses and the correction ---

def kernel(sw, longest):
    n = next_pow2(max(len(sw), longest))
    x = np.fft.fft(np.concatenate([sw, np.zeros(n - len(sw))]))
    return n, x, 1e-8 * float(np.max(np.abs(x) ** 2))


def deconvolve(rec, n, x, eps):
    y = np.fft.fft(np.concatenate([rec, np.zeros(n - len(rec))]))
    h = np.fft.ifft(y * np.conj(x) / (np.abs(x) ** 2 + eps)).real
    peak = int(np.argmax(np.abs(h)))
    assert abs(h[peak]) >= 1e-5
    j = np.arange(8192)
    w = np.where(j < 256, 0.5 - 0.5 * np.cos(math.pi * j / 256.0), 0.5 + 0.5 * np.cos(math.pi * (j - 256) / 7935.0))
    idx = peak - 256 + j
    ok = (idx >= 0) & (idx < n)
    out = np.zeros(8192)
    out[ok] = h[idx[ok]] * w[ok]
    return out


def log_magnitude(s, n):
    spectrum = np.fft.fft(np.concatenate([s, np.zeros(n - len(s))]))[: n // 2 + 1]
    return np.log(np.maximum(np.abs(spectrum), 1e-9))


def smooth(values, n, b):
    prefix = np.concatenate([[0.0], np.cumsum(values)])
    last = len(values) - 1
    r = 2.0 ** (1.0 / (2.0 * b))
    width = FS / n
    out = np.empty_like(values)
    out[0] = values[0]
    for i in range(1, last + 1):
        f = i * width
        lo = min(max(int(math.floor(f / r / width)), 1), last)
        hi = min(max(int(math.ceil(f * r / width)), lo), last)
        out[i] = (prefix[hi + 1] - prefix[lo]) / (hi - lo + 1)
    return out


def weight(band, f):
    _, end, fade = band
    if f < 30 or f >= fade:
        return 0.0
    if f < 40:
        return 0.5 - 0.5 * math.cos(math.pi * (f - 30) / 10.0)
    if f > end:
        return 0.5 + 0.5 * math.cos(math.pi * (f - end) / (fade - end))
    return 1.0


def response_at(curve, f):
    freqs, resp = curve
    if f <= freqs[0]:
        return resp[0]
    if f >= freqs[-1]:
        return resp[-1]
    lo, hi = 0, len(freqs) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if f < freqs[mid]:
            hi = mid
        else:
            lo = mid
    return resp[lo] + (resp[hi] - resp[lo]) * (math.log(f) - math.log(freqs[lo])) / (math.log(freqs[hi]) - math.log(freqs[lo]))


def response_stats(taps, fs):
    m = next_pow2(max(16 * len(taps), 65536))
    x = np.fft.fft(np.concatenate([taps, np.zeros(m - len(taps))]))[: m // 2 + 1]
    f = fs * np.arange(m // 2 + 1) / m
    level = np.log(np.maximum(np.abs(x), 1e-12)) * 20.0 / LN10
    band = (f >= 20) & (f <= 20000)
    ref = (f >= 300) & (f <= 3000) & band
    count = int(np.sum(ref))
    return float(np.max(level[band])), float(np.sum(level[ref])) / (count if count else 1)


def minimum_phase(gain, n):
    a = np.zeros(n)
    a[: n // 2 + 1] = gain
    a[n // 2 + 1:] = gain[1: n // 2][::-1]
    c = np.fft.ifft(a).real
    folded = np.zeros(n)
    folded[0] = c[0]
    folded[n // 2] = c[n // 2]
    folded[1: n // 2] = 2 * c[1: n // 2]
    spectrum = np.fft.fft(folded)
    h = np.fft.ifft(np.exp(spectrum.real) * (np.cos(spectrum.imag) + 1j * np.sin(spectrum.imag))).real
    taps = np.zeros(4096)
    taps[1:] = h[:4095]
    i = np.arange(3584, 4096)
    taps[3584:] *= 0.5 + 0.5 * np.cos(math.pi * (i - 3584) / 511.0)
    _, ref = response_stats(taps, FS)
    return taps * 10.0 ** (-ref / 20.0)


def runtime_taps(taps, rate):
    if rate == FS:
        return taps.copy()
    r = rate / FS
    last = len(taps) - 1
    count = min(max(int(round(len(taps) * r)), 1), 8192)
    x = np.arange(count) / r
    k = np.clip(np.floor(x).astype(np.int64), 0, last)
    k1 = np.clip(k + 1, 0, last)
    return (taps[k] + (taps[k1] - taps[k]) * (x - k)) / r


def preamp(peak):
    p = max(peak, 0.0)
    # Whole millibels: 0 dB gives -30 (0.3 * 100 is 30.000000000000004 in binary).
    return int(min(max(math.floor(round(-(p + 0.3) * 100.0, 6)), -300), 0))


def pair_check(left, right):
    worst, worst_rate, minimum, minimum_rate, delta = -math.inf, 0, math.inf, 0, 0.0
    for rate in RATES:
        lm, lr = response_stats(runtime_taps(left, rate), rate)
        rm, rr = response_stats(runtime_taps(right, rate), rate)
        if max(lm, rm) > worst:
            worst, worst_rate = max(lm, rm), rate
        if min(lr, rr) < minimum:
            minimum, minimum_rate = min(lr, rr), rate
        delta = max(delta, abs(lr - rr))
    pre = preamp(worst)
    safe = worst <= 2.700001 and pre / 100 >= -3.000001 and pre / 100 + minimum >= -3.000001 and delta <= 0.500001
    return dict(worst=worst, worstRate=worst_rate, minimum=minimum, minimumRate=minimum_rate, delta=delta, safe=safe)


def round3(v, digits=3):
    scale = 10.0 ** digits
    return math.copysign(math.floor(abs(v) * scale + 0.5), v) / scale


def design_channel(responses, band, curve, strength):
    n = next_pow2(2 * max(len(r) for r in responses))
    fine, trend = [], []
    for h in responses:
        s = log_magnitude(h, n)
        if curve is not None:
            k = np.arange(1, n // 2 + 1)
            s[1:] -= np.array([response_at(curve, kk * FS / n) for kk in k]) * LN10 / 20.0
        s = smooth(s, n, 6)
        fine.append(s)
        trend.append(smooth(s, n, 1))
    p = len(responses)
    need = math.ceil(2 * p / 3)
    gain = np.zeros(n // 2 + 1)
    for k in range(n // 2 + 1):
        w = weight(band, k * FS / n)
        if w <= 0:
            continue
        d = sorted((fine[i][k] - trend[i][k]) * 20.0 / LN10 for i in range(p))
        g = 0.0
        if sum(1 for v in d if v >= 0.75) >= need:
            g = min(max(-(d[p // 2] - 0.75) * w * strength, -6.0), 0.0)
        gain[k] = g * LN10 / 20.0
    taps = minimum_phase(gain, n)
    _, reference = response_stats(taps, FS)

    peaks, open_dip, low, low_f = [], False, 0.0, 0.0
    for k in range(n // 2 + 1):
        f = k * FS / n
        if f < 40:
            continue
        if f > band[1]:
            break
        g = gain[k] * 20.0 / LN10
        if not open_dip:
            if g <= -1.0:
                open_dip, low, low_f = True, g, f
            continue
        if g < low:
            low, low_f = g, f
        if g > -0.5:
            peaks.append({"frequencyHz": int(math.floor(low_f + 0.5)), "gainDb": round3(low)})
            open_dip = False
    if open_dip:
        peaks.append({"frequencyHz": int(math.floor(low_f + 0.5)), "gainDb": round3(low)})

    curves = {k: [] for k in ("frequencyHz", "beforeDb", "minimumDb", "maximumDb", "predictedDb", "correctionDb")}
    for i in range(72):
        f = 20.0 * 50.0 ** (i / 71.0)
        k = min(max(int(round3(f * n / FS, 0)), 0), n // 2)
        d = sorted((fine[q][k] - trend[q][k]) * 20.0 / LN10 for q in range(p))
        before = d[p // 2]
        corr = gain[k] * 20.0 / LN10
        curves["frequencyHz"].append(round3(f, 1))
        curves["beforeDb"].append(round3(before))
        curves["minimumDb"].append(round3(d[0]))
        curves["maximumDb"].append(round3(d[-1]))
        curves["correctionDb"].append(round3(corr))
        curves["predictedDb"].append(round3(before + corr))
    return dict(taps=taps, reference=reference, peaks=peaks, curves=curves, gain=gain, n=n)


# --- synthetic rooms ---

def room_response(modes, seed, length=24000):
    """A direct sound, one early reflection and decaying low-frequency modes."""
    rng = np.random.default_rng(seed)
    n = np.arange(length)
    h = np.zeros(length)
    h[0] = 0.5
    h[240] = 0.12
    for freq, amplitude, decay_s in modes:
        h += amplitude * np.exp(-n / (decay_s * FS)) * np.sin(2 * math.pi * freq * n / FS)
    h[1:] += rng.normal(0.0, 1e-5, length - 1)
    return h


def capture(sw, room, seed, delay_ms=700, latency=37, total_ms=7600, snr_db=60.0):
    rng = np.random.default_rng(seed)
    total = total_ms * FS // 1000
    wet = signal.fftconvolve(sw, room)
    wet *= 0.5 / float(np.max(np.abs(wet)))
    out = np.zeros(total)
    start = delay_ms * FS // 1000 + latency
    out[start:start + len(wet)] = wet[: max(0, min(len(wet), total - start))]
    level = float(np.sqrt(np.mean(wet[: len(sw)] ** 2)))
    out += rng.normal(0.0, level * 10.0 ** (-snr_db / 20.0), total)
    return np.clip(np.round(out * 32768.0), -32768, 32767).astype(np.int16)


def calibration_curve():
    freqs = np.geomspace(10.0, 20000.0, 240)
    resp = 1.5 * np.sin(np.log(freqs / 10.0)) - 0.5 * (freqs > 5000)
    return [float(f) for f in freqs], [float(r) for r in resp]


def run_design(folder, scenario):
    duration = 6000
    sw = sweep(duration)
    combined = scenario.startswith("combined")
    calibrated = scenario.endswith("calibrated")
    left_modes = [(60.0, 3e-4, 0.20), (120.0, 2.5e-4, 0.10)]
    right_modes = [(60.0, 3e-4, 0.15), (120.0, 3e-4, 0.15)]
    captures = {"left": [], "right": []}
    for position in range(3):
        scale = 1.0 + 0.15 * position
        left_room = room_response([(f, a * scale, d) for f, a, d in left_modes], 10 + position)
        captures["left"].append(capture(sw, left_room, 100 + position))
        if combined:
            captures["right"].append(captures["left"][-1])
        else:
            right_room = room_response([(f, a * scale, d) for f, a, d in right_modes], 20 + position)
            captures["right"].append(capture(sw, right_room, 200 + position))
    for channel, recordings in captures.items():
        for position, rec in enumerate(recordings):
            np.save(os.path.join(folder, f"capture_{channel}_{position}.npy"), rec)

    curve = None
    band = (40.0, 300.0, 600.0)
    if calibrated:
        curve = calibration_curve()
        band = (40.0, 500.0, 800.0)
        np.save(os.path.join(folder, "calibration_frequency.npy"), np.array(curve[0]))
        np.save(os.path.join(folder, "calibration_response.npy"), np.array(curve[1]))

    decoded = {c: [r.astype(np.float64) / 32768.0 for r in recs] for c, recs in captures.items()}
    snr = {c: min(quality(r, duration) for r in recs) for c, recs in decoded.items()}
    longest = max(len(r) for recs in decoded.values() for r in recs)
    n, x, eps = kernel(sw, longest)
    responses = {c: [deconvolve(r, n, x, eps) for r in recs] for c, recs in decoded.items()}

    strength = 1.0
    for attempt in range(1, 4):
        if attempt > 1:
            strength *= 0.3
        left = design_channel(responses["left"], band, curve, strength)
        right = design_channel(responses["right"], band, curve, strength)
        check = pair_check(left["taps"], right["taps"])
        if check["safe"]:
            break
    assert check["safe"]
    pre = preamp(check["worst"])

    # The physics the design is for: the taps do what the gain asks over the corrected band.
    freqz_error = 0.0
    for design in (left, right):
        k = np.arange(design["n"] // 2 + 1)
        f = k * FS / design["n"]
        inside = (f >= 40) & (f <= 300)
        _, h = signal.freqz(design["taps"], worN=f[inside], fs=FS)
        measured = 20 * np.log10(np.abs(h))
        intended = design["gain"][inside] * 20.0 / LN10
        freqz_error = max(freqz_error, float(np.max(np.abs(measured - intended))))

    np.save(os.path.join(folder, "expected_leftTaps.npy"), left["taps"])
    np.save(os.path.join(folder, "expected_rightTaps.npy"), right["taps"])
    for prefix, design in (("left", left), ("right", right)):
        for key, values in design["curves"].items():
            name = "frequencyHz" if key == "frequencyHz" else prefix + key[0].upper() + key[1:]
            np.save(os.path.join(folder, f"expected_{name}.npy"), np.array(values))
    expected = {
        "preampMillibels": pre,
        "leftSnrDb": snr["left"],
        "rightSnrDb": snr["right"],
        "correctionStrength": strength,
        "worstPeakGainDb": check["worst"],
        "minimumReferenceDb": check["minimum"],
        "channelDeltaDb": check["delta"],
        "leftReferenceGainDb": left["reference"],
        "rightReferenceGainDb": right["reference"],
        "leftCorrectionPeaks": left["peaks"],
        "rightCorrectionPeaks": right["peaks"],
        "fftSize": n,
        "freqzErrorDb": freqz_error,
        "calibrated": calibrated,
    }
    with open(os.path.join(folder, "expected.json"), "w") as out:
        json.dump(expected, out, indent=2)


def run_fft(folder):
    rng = np.random.default_rng(19)
    n = 1 << 19
    re = rng.standard_normal(n)
    im = rng.standard_normal(n)
    out = np.fft.fft(re + 1j * im)
    for name, values in (("fft_in_re", re), ("fft_in_im", im), ("fft_out_re", out.real), ("fft_out_im", out.imag)):
        np.save(os.path.join(folder, name + ".npy"), values)


if __name__ == "__main__":
    if sys.argv[1] == "fft":
        run_fft(sys.argv[2])
    else:
        run_design(sys.argv[2], sys.argv[3])
