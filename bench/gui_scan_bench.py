"""The processor time of the real window during a scan, under Xvfb with
openbox against the simulator: the window thread paints the five lists as
they fill, page after page, while the worker pauses, asks and sorts.

Usage: gui_scan_bench.py VOSTREL SIMULATOR [LATENCY_BENCH]
Prints "gui_scan_cpu_percent: N", the program's processor time over the
wall time of five seconds of a scan, "gui_scan_find_cpu_percent: N", the same
while the find bar narrows the lists to a shape (in a session of its own, run
first), and "gui_scan_xserver_cpu_percent: N", the X server's during the
plain scan. With LATENCY_BENCH (the program
vostrel-bench-gui-latency) it then runs that in the same X session against the
same simulator: how soon the newest entries show, and the window thread's
longest gap between events.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from window_session import SERVICE_PORT, WindowSession, isolate_network  # noqa: E402

START_BUTTON = (23 + 113 // 2, 346 + 176 + 32 // 2)  # 按钮_开始 in the client area
MEASURED_SECONDS = 5.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Typed into the find bar for the second measurement.
FIND_SHAPES = "*AABB -*4*"


def measure_scan(session, find=False):
    """The program's and the X server's processor time, in percent of the
    wall time, over MEASURED_SECONDS of a scan; with `find`, while the find
    bar narrows the lists to FIND_SHAPES."""
    if find:
        subprocess.run(["xdotool", "key", "ctrl+f"], env=session.env, check=True)
        time.sleep(0.3)
        subprocess.run(["xdotool", "type", FIND_SHAPES], env=session.env, check=True)
    session.click(*START_BUTTON)
    time.sleep(1.0)  # the lists have filled past their visible rows
    pid, xserver = session.app.pid, session.processes[0].pid
    cpu_before, wall_before = cpu_seconds(pid), time.monotonic()
    xserver_before = cpu_seconds(xserver)
    time.sleep(MEASURED_SECONDS)
    cpu = cpu_seconds(pid) - cpu_before
    xserver_cpu = cpu_seconds(xserver) - xserver_before
    wall = time.monotonic() - wall_before
    return 100 * cpu / wall, 100 * xserver_cpu / wall


def main(vostrel, simulator, latency_bench=None):
    with tempfile.TemporaryDirectory(prefix="vostrel-gui-bench-") as artifacts:
        with WindowSession(vostrel, simulator, artifacts=artifacts) as session:
            session.launch()
            time.sleep(1.0)  # start-up and the city lookup are done
            find_cpu, _ = measure_scan(session, find=True)
            session.close_window()
        with WindowSession(vostrel, simulator, artifacts=artifacts) as session:
            session.launch()
            time.sleep(1.0)
            cpu, xserver_cpu = measure_scan(session)
            session.close_window()
            print(f"gui scan: {MEASURED_SECONDS:.0f} s of a scan in the real window under Xvfb")
            print(f"gui_scan_cpu_percent: {cpu:.1f}")
            print(f"gui_scan_find_cpu_percent: {find_cpu:.1f}")
            print(f"gui_scan_xserver_cpu_percent: {xserver_cpu:.1f}")
            sys.stdout.flush()
            if latency_bench:
                endpoint = f"http://127.0.0.1:{SERVICE_PORT}/wapclient/douyuCard.do"
                subprocess.run([latency_bench, endpoint, str(int(MEASURED_SECONDS))],
                               env=session.env, check=True)


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:4])
