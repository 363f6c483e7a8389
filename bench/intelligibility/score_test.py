"""Tests of the benchmark's scoring: normalisation, word alignment, WER and its interval."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import score  # noqa: E402


class Normalise(unittest.TestCase):
    def test_case_punctuation_and_markers(self):
        cases = [
            ("The Birch canoe, slid!", ["the", "birch", "canoe", "slid"]),
            ("<s> ten of clubs  </s>", ["ten", "of", "clubs"]),
            ("It's easy -- isn't it?", ["it's", "easy", "isn't", "it"]),
            ("the(2) [noise] end", ["the", "end"]),
            ("'quoted' words", ["quoted", "words"]),
            ("", []),
        ]
        for text, words in cases:
            self.assertEqual(score.normalise(text), words, text)


class Align(unittest.TestCase):
    def test_edit_kinds(self):
        ref = "he was not an ill disposed young man".split()
        cases = [
            ("identical", ref, (0, 0, 0)),
            ("one substitution", "he was not an old disposed young man".split(), (1, 0, 0)),
            ("one deletion", "he was not an disposed young man".split(), (0, 1, 0)),
            ("one insertion", "he was not an ill disposed young young man".split(), (0, 0, 1)),
            ("one of each", "she was not an ill disposed man at all".split(), (1, 1, 2)),
            ("empty hypothesis", [], (0, 8, 0)),
            ("all replaced", "a b c d e f g h".split(), (8, 0, 0)),
        ]
        for name, hyp, expected in cases:
            self.assertEqual(score.align(ref, hyp), expected, name)

    def test_empty_reference_counts_insertions(self):
        self.assertEqual(score.align([], ["a", "b"]), (0, 0, 2))


class WordErrorRate(unittest.TestCase):
    def test_over_utterances(self):
        pairs = [
            score.word_errors("Ten of clubs.", "ten of clubs"),  # 0 of 3
            score.word_errors("Five five", "FIVE, FIVE, FIVE"),  # 1 of 2
            score.word_errors("seven of hearts", ""),  # 3 of 3
            score.word_errors("go forward ten meters", "go forwards ten meters"),  # 1 of 4
        ]
        self.assertEqual(pairs, [(0, 3), (1, 2), (3, 3), (1, 4)])
        self.assertAlmostEqual(score.wer(pairs), 100.0 * 5 / 12)

    def test_insertions_can_pass_one_hundred(self):
        self.assertAlmostEqual(score.wer([score.word_errors("yes", "oh yes yes no")]), 300.0)

    def test_bootstrap_interval_holds_the_rate_and_is_repeatable(self):
        pairs = [(k % 3, 5) for k in range(40)]
        low, high = score.bootstrap_interval(pairs)
        self.assertLess(low, score.wer(pairs))
        self.assertGreater(high, score.wer(pairs))
        self.assertEqual((low, high), score.bootstrap_interval(pairs))
        self.assertEqual(score.bootstrap_interval([(2, 4)] * 10), (50.0, 50.0))


class Hypotheses(unittest.TestCase):
    def test_batch_output_lines(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "hyp.txt")
            with open(path, "w") as f:
                f.write("he was not an illness those young man (librivox-0880 -11423)\n")
                f.write(" (cards-004 -500)\n")
                f.write("seven of hearts (slt-07)\n")
            self.assertEqual(score.read_hypotheses(path), {
                "librivox-0880": "he was not an illness those young man ",
                "cards-004": " ",
                "slt-07": "seven of hearts ",
            })


class Range(unittest.TestCase):
    def test_strengths_within_the_margin(self):
        points = [(-100, 40.0), (-50, 16.0), (0, 12.0), (50, 17.5), (100, 30.0)]
        self.assertEqual(score.within_range(points, 12.0, 5.0), "-50 to 0")
        self.assertEqual(score.within_range([(0, 30.0), (50, 40.0)], 12.0, 5.0), "none of the strengths measured")
        self.assertEqual(score.within_range([(1, 30.0), (6, 10.0), (12, 40.0)], 12.0, 5.0), "6 only")


if __name__ == "__main__":
    unittest.main()
