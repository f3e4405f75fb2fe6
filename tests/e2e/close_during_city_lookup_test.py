"""Closing the window while the service drips out the city list, one byte a
second: the lookup runs off the window thread, so meanwhile the window is
painted and takes the close, and the process ends within a second with exit
status 0.

Usage: close_during_city_lookup_test.py VOSTREL SIMULATOR ARTIFACT_DIR
"""

import os
import subprocess
import sys

from window_session import SERVICE_PORT, WindowSession, isolate_network, wait_until

LIMIT_SECONDS = 1.0
# A painted window shows its widgets and antialiased text; one that is not
# shows a single colour.
PAINTED_COLOURS = 8


def lookup_under_way():
    """Whether a connection to the simulator is established: the city lookup."""
    with open("/proc/net/tcp", encoding="ascii") as table:
        next(table)  # the column names
        for line in table:
            fields = line.split()
            if fields[2].endswith(f":{SERVICE_PORT:04X}") and fields[3] == "01":  # ESTABLISHED
                return True
    return False


def colours(session, name):
    """How many colours the window shows on the screen."""
    path = os.path.join(session.artifacts, name)
    subprocess.run(["import", "-window", session.window, path], env=session.env, check=True)
    return int(subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True,
                              check=True).stdout)


def main(vostrel, simulator, artifacts):
    with WindowSession(vostrel, simulator, ["--drip-cities"], artifacts) as session:
        # A window mapped while openbox is still starting may never be shown.
        wait_until(lambda: subprocess.run(["wmctrl", "-m"], env=session.env,
                                          capture_output=True).returncode == 0, 20, "openbox")
        session.launch()
        wait_until(lookup_under_way, 30, "the city lookup")
        wait_until(lambda: colours(session, "during-lookup.png") >= PAINTED_COLOURS, 10,
                   "the window to be painted during the city lookup")
        assert lookup_under_way(), "the city lookup ended before the close"
        seconds = session.close_window()
        code = session.app.returncode
    assert seconds is not None, "the process did not end"
    assert code == 0, f"exit status {code}"
    assert seconds < LIMIT_SECONDS, f"exit took {seconds:.3f} s"
    print(f"closed during the city lookup in {seconds:.3f} s")


if __name__ == "__main__":
    isolate_network()
    main(*sys.argv[1:4])
