"""Closing the window at random moments of a scan, as its close button does:
every time the process ends within a second, with exit status 0.

Usage: close_during_scan_test.py VOSTREL SIMULATOR ARTIFACT_DIR [ROUNDS]
"""

import random
import sys
import time

from main_road_test import START_BUTTON
from window_session import WindowSession, isolate_network, wait_until

LIMIT_SECONDS = 1.0


def main(vostrel, simulator, artifacts, rounds="50"):
    rng = random.Random(20261211)
    durations = []
    # Latency spreads the moments of closing over every step of a page: the
    # pause, the request in flight and the sorting into the lists.
    with WindowSession(vostrel, simulator, ["--latency-ms", "15"], artifacts) as session:
        for round_number in range(int(rounds)):
            seen = len(session.requests())
            session.launch()
            wait_until(lambda: len(session.requests()) > seen, 30, "the city lookup")
            session.click(*START_BUTTON)
            time.sleep(rng.uniform(0.05, 1.5))
            seconds = session.close_window()
            code = session.app.returncode
            assert seconds is not None, f"round {round_number}: the process did not end"
            assert code == 0, f"round {round_number}: exit status {code}"
            assert seconds < LIMIT_SECONDS, f"round {round_number}: exit took {seconds:.3f} s"
            durations.append(seconds)
    durations.sort()
    print(f"closed {len(durations)} times: median {durations[len(durations) // 2]:.3f} s, "
          f"slowest {durations[-1]:.3f} s")


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:5])
