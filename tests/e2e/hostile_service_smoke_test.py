"""The real binary against each fault of the number-service simulator: the
window comes up, a scan runs for a few seconds, the window still handles a
click on its button (the caption changes on screen), and closing it as its
close button does ends the process with exit status 0 within a second.

Usage: hostile_service_smoke_test.py VOSTREL SIMULATOR ARTIFACT_DIR
"""

import os
import subprocess
import sys
import time

from main_road_test import START_BUTTON, page_requests
from window_session import CAPTION, WindowSession, isolate_network, wait_until

LIMIT_SECONDS = 1.0
RUN_SECONDS = 3.0
BUTTON_SIZE = (113, 32)  # 按钮_开始, centred on START_BUTTON

FAULTS = {
    "latency": ["--latency-ms", "1500"],
    "error-status": ["--fail-rate", "0.5"],
    "dropped": ["--drop-rate", "0.5"],
    "stall": ["--stall"],
    "drip": ["--drip"],
    "oversize": ["--oversize"],
    "digit-run": ["--digit-run", "1048576"],
    "nul-bytes": ["--nul-bytes"],
    "bad-city-names": ["--bad-city-names"],
    "no-cities": ["--no-cities"],
    "cut-chunked": ["--cut-chunked"],
}


def button_signature(session, name):
    """A hash of the pixels of 按钮_开始 as the screen shows it."""
    left, top = session.client_origin()
    width, height = BUTTON_SIZE
    x = left + START_BUTTON[0] - width // 2
    y = top + START_BUTTON[1] - height // 2
    path = os.path.join(session.artifacts, name)
    subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", path],
                   env=session.env, check=True)
    return subprocess.run(["identify", "-format", "%#", path], capture_output=True, text=True,
                          check=True).stdout


def smoke(vostrel, simulator, artifacts, fault, options):
    with WindowSession(vostrel, simulator, options, os.path.join(artifacts, fault)) as session:
        # A window mapped while openbox is still starting may never be shown.
        wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=session.env,
                                          capture_output=True).returncode == 0, 20, "openbox")
        session.launch()
        wait_until(lambda: session.requests(), 30, "the city lookup")
        time.sleep(0.5)  # let the window fill the city list before the click
        session.click(*START_BUTTON)
        time.sleep(RUN_SECONDS)
        session.screenshot("scanning.png")
        assert session.title() == CAPTION, f"{fault}: caption {session.title()!r}"

        # The stop click must reach the window thread and be painted.
        scanning = button_signature(session, "button-scanning.png")
        clicked = time.monotonic()
        session.click(*START_BUTTON)
        wait_until(lambda: button_signature(session, "button-stopped.png") != scanning, 10,
                   f"{fault}: the button to show the stop")
        shown = time.monotonic() - clicked

        seconds = session.close_window()
        code = session.app.returncode
        pages = len(page_requests(session))
    assert seconds is not None, f"{fault}: the process did not end"
    assert code == 0, f"{fault}: exit status {code}"
    assert seconds < LIMIT_SECONDS, f"{fault}: exit took {seconds:.3f} s"
    return pages, shown, seconds


def main(vostrel, simulator, artifacts):
    started = time.monotonic()
    for fault, options in FAULTS.items():
        pages, shown, seconds = smoke(vostrel, simulator, artifacts, fault, options)
        print(f"{fault}: {pages} page requests logged, stop shown within {shown:.2f} s, "
              f"closed in {seconds:.3f} s")
    print(f"all faults in {time.monotonic() - started:.0f} s")


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:4])
