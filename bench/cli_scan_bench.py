"""vostrel-scan against the simulator, with no latency and over a modelled
distant link.

Usage: cli_scan_bench.py BUILD_DIR
Prints, as "name: value" lines:
  cli_scan_floor_ratio     pages 1-1000 with no latency: wall time over the
                           10 s that the 10 ms pause before each page takes
  cli_scan_vs_sleep_floor  the same wall time over 1000 plain 10 ms sleeps
                           taken in the same run: what this machine can do
  rtt_scan_ratio           pages 1-200 against the simulator at --rtt-ms 20:
                           wall time over 200 x (10 ms pause + 20 ms round trip)
  connections_per_scan     the connections the simulator's log shows for that
                           scan (the city lookup's included)
  rtt_scan_ratio_split_writes
                           the same as rtt_scan_ratio against the simulator
                           with --split-writes (head and body in two writes,
                           Nagle's algorithm on)
  sweep_speedup_jobs4      a sweep of 8 cities x 50 pages at --rtt-ms 20:
                           --jobs 1 wall time over --jobs 4 wall time
"""

import json
import os
import subprocess
import sys
import tempfile
import time

PAUSE_S = 0.010
RTT_MS = 20
RTT_PAGES = 200


class Simulator:
    """The simulator on a free loopback port, with its request log."""

    def __init__(self, program, log_path, args=()):
        self.process = subprocess.Popen([program, "--port", "0", "--log", log_path, *args],
                                        stdout=subprocess.PIPE, text=True)
        ready = self.process.stdout.readline().strip()
        if not ready.startswith("listening on "):
            self.process.kill()
            raise SystemExit(f"cli_scan_bench: the simulator did not start ({ready!r})")
        self.endpoint = f"http://{ready[len('listening on '):]}/wapclient/douyuCard.do"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()
        return False


SWEEP_PROVINCE = "600101"  # the simulator lists eight cities for it
SWEEP_PAGES = 50


def timed_scan(scan, endpoint, pages, extra=()):
    """Seconds that vostrel-scan takes over the pages; the entries it printed."""
    start = time.monotonic()
    done = subprocess.run([scan, "--endpoint", endpoint, "--province", "600101", "--pages", pages,
                           *extra], stdout=subprocess.PIPE, check=False)
    wall = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit(f"cli_scan_bench: vostrel-scan ended with status {done.returncode}")
    return wall, done.stdout.count(b"\n")


def timed_sweep(scan, endpoint, jobs):
    """Seconds that a sweep over the province's cities takes with `jobs` workers."""
    start = time.monotonic()
    done = subprocess.run([scan, "--endpoint", endpoint, "--province", SWEEP_PROVINCE, "--city",
                           "all", "--pages", f"1-{SWEEP_PAGES}", "--jobs", str(jobs)],
                          stdout=subprocess.DEVNULL, check=False)
    wall = time.monotonic() - start
    if done.returncode != 0:
        raise SystemExit(f"cli_scan_bench: the sweep ended with status {done.returncode}")
    return wall


def sleep_floor(pauses):
    start = time.monotonic()
    for _ in range(pauses):
        time.sleep(PAUSE_S)
    return time.monotonic() - start


def connections(log_path):
    with open(log_path, encoding="utf-8", errors="surrogateescape") as log:
        return len({json.loads(line)["connection"] for line in log if line.strip()})


def main(build):
    scan = os.path.join(build, "src", "cli", "vostrel-scan")
    simulator = os.path.join(build, "tools", "number-service", "vostrel-number-service")
    with tempfile.TemporaryDirectory(prefix="vostrel-cli-bench-") as work:
        with Simulator(simulator, os.path.join(work, "plain.jsonl")) as service:
            wall, entries = timed_scan(scan, service.endpoint, "1-1000")
        sleeps = sleep_floor(1000)
        rtt_log = os.path.join(work, "rtt.jsonl")
        with Simulator(simulator, rtt_log, ["--rtt-ms", str(RTT_MS)]) as service:
            rtt_wall, _ = timed_scan(scan, service.endpoint, f"1-{RTT_PAGES}")
        rtt_connections = connections(rtt_log)
        with Simulator(simulator, os.path.join(work, "split.jsonl"),
                       ["--rtt-ms", str(RTT_MS), "--split-writes"]) as service:
            split_wall, _ = timed_scan(scan, service.endpoint, f"1-{RTT_PAGES}")
        # Both sweeps against one simulator, in one run.
        with Simulator(simulator, os.path.join(work, "sweep.jsonl"),
                       ["--rtt-ms", str(RTT_MS)]) as service:
            sweep_one = timed_sweep(scan, service.endpoint, 1)
            sweep_four = timed_sweep(scan, service.endpoint, 4)
    print(f"cli scan: 1000 pages, {entries} entries, {wall:.3f} s; 1000 sleeps {sleeps:.3f} s; "
          f"{RTT_PAGES} pages at {RTT_MS} ms round trip {rtt_wall:.3f} s")
    print(f"cli_scan_floor_ratio: {wall / (1000 * PAUSE_S):.3f}")
    print(f"cli_scan_vs_sleep_floor: {wall / sleeps:.3f}")
    print(f"rtt_scan_ratio: {rtt_wall / (RTT_PAGES * (PAUSE_S + RTT_MS / 1000)):.3f}")
    print(f"connections_per_scan: {rtt_connections}")
    print(f"split writes: {RTT_PAGES} pages {split_wall:.3f} s; sweep of {SWEEP_PAGES} pages a city: "
          f"--jobs 1 {sweep_one:.3f} s, --jobs 4 {sweep_four:.3f} s")
    print("rtt_scan_ratio_split_writes: "
          f"{split_wall / (RTT_PAGES * (PAUSE_S + RTT_MS / 1000)):.3f}")
    print(f"sweep_speedup_jobs4: {sweep_one / sweep_four:.3f}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/release")
