# SPDX-License-Identifier: MIT
"""Tests of the corpus scorer on small hand-made cases."""
import unittest

import score


class ScoreRecording(unittest.TestCase):
    def test_exact_result(self):
        s = score.score_recording([(100, 200)], [(100, 200)], 600)
        self.assertEqual((s["truePositive"], s["falsePositive"], s["falseNegative"]), (100, 0, 0))
        self.assertEqual(s["breaksFound"], 1)
        self.assertEqual(s["boundaryErrors"], [0, 0])
        self.assertEqual(score.recording_f1(s), 1.0)

    def test_shifted_and_false_alarm(self):
        s = score.score_recording([(100, 200)], [(90, 195), (400, 450)], 600)
        self.assertAlmostEqual(s["truePositive"], 95)
        self.assertAlmostEqual(s["falsePositive"], 10 + 50)
        self.assertAlmostEqual(s["falseNegative"], 5)
        self.assertEqual(sorted(s["boundaryErrors"]), [5, 10])
        precision, recall, f1 = score.f1(95, 60, 5)
        self.assertAlmostEqual(score.recording_f1(s), f1)
        self.assertAlmostEqual(precision, 95 / 155)
        self.assertAlmostEqual(recall, 95 / 100)

    def test_break_found_only_when_half_is_marked_and_edges_not_counted(self):
        s = score.score_recording([(0, 60), (300, 400)], [(0, 58), (380, 400)], 400)
        self.assertEqual(s["breaksFound"], 1)
        self.assertEqual(s["boundaryErrors"], [2])  # the start at 0 is not counted

    def test_overlapping_results_are_joined(self):
        s = score.score_recording([(10, 20)], [(10, 15), (12, 20)], 30)
        self.assertAlmostEqual(s["falsePositive"], 0)

    def test_pooled_and_no_break_false_alarms(self):
        scores = {
            "a": score.score_recording([(100, 200)], [(100, 200)], 3600),
            "b": score.score_recording([], [(10, 40)], 1800),
        }
        summary = score.summarise(scores)
        self.assertAlmostEqual(summary["falseAlarmSeconds"], 30)
        self.assertAlmostEqual(summary["noBreakFalseAlarmPerHour"], 60)
        self.assertAlmostEqual(summary["recall"], 1.0)
        self.assertIsNone(score.recording_f1(scores["b"]))

    def test_results_of_copies_find_their_truth(self):
        truths = {"drama": {}, "drama-5.1": {}, "documentary-nobreak": {}, "documentary": {}}
        self.assertEqual(score.truth_for("drama.wav", truths), "drama")
        self.assertEqual(score.truth_for("drama-5.1.ac3.ts", truths), "drama-5.1")
        self.assertEqual(score.truth_for("documentary-nobreak.wav", truths), "documentary-nobreak")
        self.assertIsNone(score.truth_for("other.wav", truths))


if __name__ == "__main__":
    unittest.main()
