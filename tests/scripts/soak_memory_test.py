#!/usr/bin/python3
"""The soak's memory verdict: the growth is read from the last five minutes
after the warm-up, in MB a minute, so a first minute of caches filling does
not fail a run, a slow steady growth does, and one noisy sample decides
nothing."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from soak_driver import memory_verdict  # noqa: E402

BASE_KIB = 20000


def samples(seconds, kib_at, every=10):
    """Samples as the driver takes them: every 10 s, and one at the end."""
    points = [(at, kib_at(at)) for at in range(0, seconds, every)]
    return points + [(seconds, kib_at(seconds))]


def growing(mb_per_minute):
    return lambda at: int(BASE_KIB + mb_per_minute * 1024 * at / 60)


def warm_up_then_flat(at):
    # 12 MB in the first minute, then nothing.
    return BASE_KIB + 12 * 1024 * min(at, 60) // 60


def flat_with_a_last_spike(at):
    # Read from the end points alone, this would be 0.4 MB/min.
    return BASE_KIB + (2000 if at == 600 else 0)


def gone_at_500(at):
    return None if at >= 500 else BASE_KIB


class MemoryVerdictTest(unittest.TestCase):
    def test_verdicts(self):
        cases = [
            # name, seconds, memory over time, flat, words in the line
            ("steady", 600, lambda at: BASE_KIB, True, ["300-600 s", "0.00 MB/min", "flat"]),
            ("warm-up only", 180, warm_up_then_flat, True, ["60-180 s", "flat"]),
            ("one spike", 600, flat_with_a_last_spike, True, ["flat"]),
            ("slow growth", 600, growing(0.3), False, ["0.30 MB/min", "GROWING"]),
            ("just under the limit", 600, growing(0.15), True, ["0.15 MB/min", "flat"]),
            ("fast growth", 600, growing(2.6), False, ["2.60 MB/min", "GROWING"]),
            # A short run judges what follows the warm-up.
            ("two minutes", 120, growing(1.0), False, ["60-120 s", "1.00 MB/min"]),
            ("too short", 90, growing(5.0), True, ["too short"]),
            ("server gone", 600, gone_at_500, False, ["GROWING"]),
        ]
        for name, seconds, kib_at, flat, words in cases:
            with self.subTest(name):
                line, judged_flat = memory_verdict(samples(seconds, kib_at), seconds)
                self.assertEqual(judged_flat, flat, line)
                for word in words:
                    self.assertIn(word, line)


if __name__ == "__main__":
    unittest.main()
