"""The processor time of the real window during a scan, under Xvfb with
openbox against the simulator: the window thread paints the five lists as
they fill, page after page, while the worker pauses, asks and sorts.

Usage: gui_scan_bench.py VOSTREL SIMULATOR
Prints "gui_scan_cpu_percent: N", the program's processor time over the
wall time of five seconds of a scan.
"""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from window_session import WindowSession, isolate_network  # noqa: E402

START_BUTTON = (23 + 113 // 2, 346 + 176 + 32 // 2)  # 按钮_开始 in the client area
MEASURED_SECONDS = 5.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(vostrel, simulator):
    with tempfile.TemporaryDirectory(prefix="vostrel-gui-bench-") as artifacts, \
            WindowSession(vostrel, simulator, artifacts=artifacts) as session:
        session.launch()
        time.sleep(1.0)  # start-up and the city lookup are done
        session.click(*START_BUTTON)
        time.sleep(1.0)  # the lists have filled past their visible rows
        pid = session.app.pid
        cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
        time.sleep(MEASURED_SECONDS)
        cpu = cpu_seconds(pid) - cpu_before
        wall = time.monotonic() - wall_before
        session.close_window()
    print(f"gui scan: {MEASURED_SECONDS:.0f} s of a scan in the real window under Xvfb")
    print(f"gui_scan_cpu_percent: {100 * cpu / wall:.1f}")


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:3])
