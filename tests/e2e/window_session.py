"""The real programs under a real X server, driven as a person would.

Starts Xvfb with openbox as window manager, the number-service simulator on
127.0.0.1:9092 with its request log, and the `vostrel` binary; finds the
window, clicks its controls with xdotool, closes it as the close button does
(wmctrl -c) and reads what the simulator received.

Port 9092 is fixed in the binary, so when run as root the session first moves
into a network namespace of its own, with a loopback of its own, and cannot
collide with anything else listening on the machine.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SERVICE_PORT = 9092
CAPTION = "Vostrel - 轻量化扫描器 "


def isolate_network():
    """Re-runs this script in a new network namespace when that is possible."""
    if os.environ.get("VOSTREL_NETNS") or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    env = dict(os.environ, VOSTREL_NETNS="1")
    command = "ip link set lo up && exec " + " ".join(
        [sys.executable] + [f"'{a}'" for a in sys.argv])
    sys.exit(subprocess.call(["unshare", "--net", "sh", "-c", command], env=env))


def wait_until(predicate, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out after {seconds} s waiting for {what}")


def port_listening(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


class WindowSession:
    """Xvfb + openbox + simulator + vostrel; a context manager."""

    def __init__(self, vostrel, simulator, simulator_args=(), artifacts=None):
        self.vostrel = vostrel
        self.simulator = simulator
        self.simulator_args = list(simulator_args)
        self.artifacts = artifacts or tempfile.mkdtemp(prefix="vostrel-e2e-")
        os.makedirs(self.artifacts, exist_ok=True)
        self.log_path = os.path.join(self.artifacts, "requests.jsonl")
        self.processes = []
        self.app = None
        self.window = None

    def __enter__(self):
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x800x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_fd)
        with os.fdopen(read_fd) as display:
            number = display.readline().strip()
        assert number, "Xvfb did not start"
        self.env = dict(os.environ, DISPLAY=f":{number}", QT_QPA_PLATFORM="xcb")
        self.processes.append(subprocess.Popen(["openbox"], env=self.env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        if port_listening(SERVICE_PORT):
            raise AssertionError(f"something already listens on 127.0.0.1:{SERVICE_PORT}")
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        self.processes.append(subprocess.Popen(
            [self.simulator, "--port", str(SERVICE_PORT), "--log", self.log_path]
            + self.simulator_args, stdout=subprocess.DEVNULL))
        wait_until(lambda: port_listening(SERVICE_PORT), 20, "the simulator")
        return self

    def __exit__(self, *exc):
        if self.app and self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        for process in reversed(self.processes):
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        return False

    def launch(self):
        self.app = subprocess.Popen([self.vostrel], env=self.env)
        self.window = wait_until(self.find_window, 30, "the main window")
        return self.window

    def find_window(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Vostrel - "], env=self.env,
                               capture_output=True, text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def title(self):
        return subprocess.run(["xdotool", "getwindowname", self.window], env=self.env,
                              capture_output=True, text=True).stdout.rstrip("\n")

    def geometry(self):
        """The window's position and size, as xdotool reports them."""
        return subprocess.run(["xdotool", "getwindowgeometry", self.window], env=self.env,
                              capture_output=True, text=True, check=True).stdout

    def allowed_actions(self):
        """What the window manager lets the user do with the window."""
        return subprocess.run(["xprop", "-id", self.window, "_NET_WM_ALLOWED_ACTIONS"],
                              env=self.env, capture_output=True, text=True, check=True).stdout

    def client_origin(self):
        """The absolute position of the window's client area."""
        info = subprocess.run(["xwininfo", "-id", self.window], env=self.env,
                              capture_output=True, text=True).stdout
        values = {}
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"])

    def click(self, x, y):
        """Clicks at a position of the client area."""
        left, top = self.client_origin()
        # No --sync: it waits for a pointer motion that never comes when the
        # pointer already stands there.
        subprocess.run(["xdotool", "mousemove", str(left + x), str(top + y), "click", "1"],
                       env=self.env, check=True)

    def close_window(self):
        """Closes the window as its close button does; returns seconds to exit."""
        start = time.monotonic()
        subprocess.run(["wmctrl", "-c", "Vostrel"], env=self.env, check=True)
        try:
            self.app.wait(timeout=10)
        except subprocess.TimeoutExpired:
            return None
        return time.monotonic() - start

    def screenshot(self, name):
        path = os.path.join(self.artifacts, name)
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True)
        return path

    def requests(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8", errors="surrogateescape") as log:
            return [json.loads(line) for line in log if line.strip()]
