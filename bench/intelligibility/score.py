#!/usr/bin/env python3
"""Scores the intelligibility benchmark: word error rate per voice and overall with a bootstrap
interval, the achieved pitch shift, a markdown table and the data for the plot."""

import argparse
import math
import os
import random
import re
import struct
import sys
import wave

BOOTSTRAP_ROUNDS = 2000
BOOTSTRAP_SEED = 20240
# The pitch estimator's search range and frames (16 kHz speech).
LOWEST_F0_HZ = 40.0
HIGHEST_F0_HZ = 500.0
FRAME_SECONDS = 0.04
HOP_SECONDS = 0.01
# Hann-windowed, divided by the window's own autocorrelation.
VOICED_CORRELATION = 0.6


def normalise(text):
    """The words of a transcript or a hypothesis: lower case, without punctuation, fillers or
    pronunciation variants such as "the(2)"."""
    text = text.lower()
    text = re.sub(r"<[^>]*>|\[[^\]]*\]|\(\d+\)", " ", text)
    text = re.sub(r"[^a-z0-9' ]+", " ", text)
    return [w.strip("'") for w in text.split() if w.strip("'")]


def align(reference, hypothesis):
    """Minimum edit alignment of two word lists: (substitutions, deletions, insertions)."""
    rows, cols = len(reference) + 1, len(hypothesis) + 1
    # cost[i][j] with its (substitutions, deletions, insertions) for reference[:i] against hypothesis[:j].
    cost = [[None] * cols for _ in range(rows)]
    cost[0][0] = (0, 0, 0, 0)
    for i in range(1, rows):
        cost[i][0] = (i, 0, i, 0)
    for j in range(1, cols):
        cost[0][j] = (j, 0, 0, j)
    for i in range(1, rows):
        for j in range(1, cols):
            same = reference[i - 1] == hypothesis[j - 1]
            d = cost[i - 1][j - 1]
            diagonal = (d[0] + (0 if same else 1), d[1] + (0 if same else 1), d[2], d[3])
            up = cost[i - 1][j]
            deletion = (up[0] + 1, up[1], up[2] + 1, up[3])
            left = cost[i][j - 1]
            insertion = (left[0] + 1, left[1], left[2], left[3] + 1)
            cost[i][j] = min(diagonal, deletion, insertion)
    return cost[-1][-1][1:]


def word_errors(reference_text, hypothesis_text):
    """(errors, reference words) of one utterance."""
    reference = normalise(reference_text)
    s, d, i = align(reference, normalise(hypothesis_text))
    return s + d + i, len(reference)


def wer(pairs):
    """Word error rate in per cent of a list of (errors, reference words)."""
    words = sum(n for _, n in pairs)
    return 100.0 * sum(e for e, _ in pairs) / words if words else float("nan")


def bootstrap_interval(pairs, rounds=BOOTSTRAP_ROUNDS, seed=BOOTSTRAP_SEED):
    """95 % interval of the WER over utterances drawn with replacement."""
    if not pairs:
        return float("nan"), float("nan")
    rng = random.Random(seed)
    rates = sorted(wer([rng.choice(pairs) for _ in pairs]) for _ in range(rounds))
    return rates[int(0.025 * rounds)], rates[int(0.975 * rounds) - 1]


def read_hypotheses(path):
    """pocketsphinx_batch's hypothesis file: "words (utterance-id score)" per line."""
    hyps = {}
    if not os.path.exists(path):
        return hyps
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"^(.*)\((\S+)(?: -?\d+)?\)\s*$", line)
            if m:
                hyps[m.group(2)] = m.group(1)
    return hyps


def read_wave(path):
    with wave.open(path, "rb") as w:
        frames = w.readframes(w.getnframes())
        count = len(frames) // 2
        return list(struct.unpack("<%dh" % count, frames[: 2 * count])), w.getframerate()


def median(values):
    values = sorted(values)
    if not values:
        return float("nan")
    mid = len(values) // 2
    return values[mid] if len(values) % 2 else 0.5 * (values[mid - 1] + values[mid])


def median_f0(path):
    """Median fundamental frequency of the loud frames whose normalised autocorrelation peaks high
    enough to call them voiced."""
    import numpy as np

    samples, fs = read_wave(path)
    x = np.asarray(samples, dtype=float)
    hop, shortest, longest = int(HOP_SECONDS * fs), int(fs / HIGHEST_F0_HZ), int(fs / LOWEST_F0_HZ)
    width = int(FRAME_SECONDS * fs) + longest
    if len(x) < width:
        return float("nan")
    frames = np.lib.stride_tricks.sliding_window_view(x, width)[::hop]
    loud = np.abs(frames).max(axis=1) >= 0.1 * np.abs(x).max()
    frames = frames[loud] - frames[loud].mean(axis=1, keepdims=True)
    spectrum = np.fft.rfft(frames * np.hanning(width), 2 * width)
    r = np.fft.irfft(np.abs(spectrum) ** 2, 2 * width)[:, : longest + 1]
    window_r = np.fft.irfft(np.abs(np.fft.rfft(np.hanning(width), 2 * width)) ** 2, 2 * width)[: longest + 1]
    r = r / np.maximum(r[:, :1], 1e-12) / (window_r / window_r[0])
    lags = shortest + np.argmax(r[:, shortest:], axis=1)
    peaks = r[np.arange(len(r)), lags]
    return median(list(fs / lags[peaks >= VOICED_CORRELATION]))


_clean_f0 = {}


def pitch_ratio(clean_dir, processed_dir, ids):
    """Median over the files of processed median f0 / clean median f0."""
    ratios = []
    for u in ids:
        if u not in _clean_f0:
            _clean_f0[u] = median_f0(os.path.join(clean_dir, u + ".wav"))
        a = _clean_f0[u]
        b = median_f0(os.path.join(processed_dir, u + ".wav"))
        if a > 0 and b > 0 and not (math.isnan(a) or math.isnan(b)):
            ratios.append(b / a)
    return median(ratios)


def read_references(path):
    """Tab-separated: utterance id, voice, transcript."""
    refs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            u, voice, text = line.rstrip("\n").split("\t")
            refs.append((u, voice, text))
    return refs


def score(refs, hyp_path):
    hyps = read_hypotheses(hyp_path)
    voices = {}
    for u, voice, text in refs:
        voices.setdefault(voice, []).append(word_errors(text, hyps.get(u, "")))
    everything = [p for v in voices.values() for p in v]
    return voices, everything


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--self-test", action="store_true", help="run the scoring's own tests and exit")
    parser.add_argument("--refs", help="references: id, voice, transcript, tab-separated")
    parser.add_argument("--conditions", help="conditions: label, group, strength, kind (clean, effect or peer), folder, tab-separated")
    parser.add_argument("--clean", help="folder of the clean material")
    parser.add_argument("--pitch-files", type=int, default=12, help="files per voice measured for pitch")
    parser.add_argument("--out", help="folder for table.md and the plot data")
    args = parser.parse_args(argv)
    if args.self_test:
        import unittest

        here = os.path.dirname(os.path.abspath(__file__))
        sys.path.insert(0, here)
        suite = unittest.defaultTestLoader.loadTestsFromName("score_test")
        return 0 if unittest.TextTestRunner(verbosity=1).run(suite).wasSuccessful() else 1

    refs = read_references(args.refs)
    voice_names = sorted({v for _, v, _ in refs})
    pitch_ids = []
    for v in voice_names:
        pitch_ids += [u for u, voice, _ in refs if voice == v][: args.pitch_files]
    words = {v: sum(len(normalise(t)) for _, voice, t in refs if voice == v) for v in voice_names}

    rows = []
    clean_wer = None
    with open(args.conditions, encoding="utf-8") as f:
        for line in f:
            label, group, strength, kind, folder = line.rstrip("\n").split("\t")
            voices, everything = score(refs, os.path.join(folder, "hyp.txt"))
            low, high = bootstrap_interval(everything)
            overall = wer(everything)
            if kind == "clean":
                clean_wer = overall
                ratio = 1.0
            else:
                ratio = pitch_ratio(args.clean, folder, pitch_ids)
            rows.append((label, group, strength, kind, {v: wer(voices[v]) for v in voice_names}, overall, low, high, ratio))
            print("%-28s WER %5.1f %% [%5.1f, %5.1f]  f0 x%.3f" % (label, overall, low, high, ratio), flush=True)

    os.makedirs(args.out, exist_ok=True)
    with open(os.path.join(args.out, "table.md"), "w", encoding="utf-8") as t:
        t.write("| condition | strength | " + " | ".join("WER %s (%d words)" % (v, words[v]) for v in voice_names))
        t.write(" | WER overall | 95 % interval | change vs clean | f0 ratio (semitones) |\n")
        t.write("|---|---|" + "---|" * len(voice_names) + "---|---|---|---|\n")
        for label, group, strength, kind, per_voice, overall, low, high, ratio in rows:
            change = "-" if kind == "clean" else "%+.1f" % (overall - clean_wer)
            semitones = 12.0 * math.log2(ratio) if ratio > 0 and not math.isnan(ratio) else float("nan")
            t.write("| %s | %s | %s | %.1f %% | %.1f - %.1f | %s | %.3f (%+.1f) |\n" % (
                label, strength, " | ".join("%.1f %%" % per_voice[v] for v in voice_names),
                overall, low, high, change, ratio, semitones))
        t.write("\nWithin 5 points of the clean WER (%.1f %%), among the strengths measured:\n\n" % clean_wer)
        for group in dict.fromkeys(r[1] for r in rows if r[3] == "effect"):
            points = [(int(r[2]), r[5]) for r in rows if r[1] == group]
            t.write("- %s: %s\n" % (group, within_range(points, clean_wer, 5.0)))
    with open(os.path.join(args.out, "wer.dat"), "w", encoding="utf-8") as d:
        d.write("# group strength wer low high\n")
        for _, group, strength, _, _, overall, low, high, _ in rows:
            d.write("%s %s %.2f %.2f %.2f\n" % (group.replace(" ", "_"), strength, overall, low, high))
    return 0


def within_range(points, clean, margin):
    """The contiguous run of strengths around the effect's start that stays within margin of clean."""
    points = sorted(points)
    good = [abs(o - clean) <= margin or o < clean for _, o in points]
    if not any(good):
        return "none of the strengths measured"
    # The longest run of neighbouring good strengths.
    best, start = (0, 0), None
    for k, g in enumerate(good + [False]):
        if g and start is None:
            start = k
        if not g and start is not None:
            if k - start > best[1] - best[0]:
                best = (start, k)
            start = None
    lo, hi = points[best[0]][0], points[best[1] - 1][0]
    return "%d to %d" % (lo, hi) if lo != hi else "%d only" % lo


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
