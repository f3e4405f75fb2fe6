"""The real binary under X11 as a desktop matches it to its entry: the window
class is the entry's StartupWMClass, the window carries the project's icon in
the three PNG sizes, and the caption is the window's own, with nothing added.

Usage: desktop_identity_test.py VOSTREL SIMULATOR ARTIFACT_DIR DESKTOP_FILE
"""

import re
import subprocess
import sys

from window_session import CAPTION, WindowSession, isolate_network


def desktop_entry_value(path, key):
    with open(path, encoding="utf-8") as entry:
        for line in entry:
            if line.startswith(key + "="):
                return line.rstrip("\n").split("=", 1)[1]
    raise AssertionError(f"{path} has no {key}")


def window_property(session, name):
    # xprop stops at 1000 bytes by default, inside the icon's data.
    return subprocess.run(["xprop", "-len", "1000000", "-id", session.window, name], env=session.env,
                          capture_output=True, text=True, check=True).stdout


def main():
    isolate_network()
    vostrel, simulator, artifacts, desktop_file = sys.argv[1:5]
    with WindowSession(vostrel, simulator, artifacts=artifacts) as session:
        session.launch()
        wm_class = re.findall(r'"([^"]*)"', window_property(session, "WM_CLASS"))
        assert len(wm_class) == 2, wm_class
        expected = desktop_entry_value(desktop_file, "StartupWMClass")
        assert wm_class[1] == expected, f"WM_CLASS {wm_class}, StartupWMClass {expected}"
        icon_sizes = re.findall(r"Icon \((\d+) x (\d+)\)", window_property(session, "_NET_WM_ICON"))
        assert sorted(int(w) for w, h in icon_sizes if w == h) == [48, 128, 256], icon_sizes
        assert session.title() == CAPTION, f"caption {session.title()!r}"
        session.screenshot("window.png")
        assert session.close_window() is not None, "the window did not close"


if __name__ == "__main__":
    main()
