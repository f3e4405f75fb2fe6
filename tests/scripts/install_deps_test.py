"""scripts/install-deps.sh decides how to install what is missing: apt-get as
root, through sudo otherwise, and when neither works it prints the command and
the packages and stops. apt-get, sudo, id and dpkg-query are stubs on an
otherwise empty PATH; each records how it was called.

Usage: install_deps_test.py SCRIPT
"""

import os
import pathlib
import subprocess
import sys
import tempfile

# A stub prints its name and arguments to the call log; the environment sets
# what it answers.
STUB = """#!/bin/sh
printf '%s\\n' "$(basename "$0") $*" >>"$CALL_LOG"
"""
STUBS = {
    "id": STUB + 'echo "$STUB_UID"\n',
    "sudo": STUB,
    "apt-get": STUB + 'exit "${STUB_APT_STATUS:-0}"\n',
    # Unknown packages dpkg reports on stderr only; removed ones keep a status.
    "dpkg-query": STUB + 'for p in $STUB_INSTALLED; do echo "$p installed"; done\n'
                  'for p in $STUB_REMOVED; do echo "$p config-files"; done\n',
}

INSTALLERS = ("apt-get ", "sudo ")
INSTALL = "apt-get install -y -q --no-install-recommends "


def cases(run_set, test_set):
    """run_set and test_set: the packages each set installs on a bare machine."""
    all_but_wayland = " ".join(p for p in test_set.split() if p != "qt6-wayland")
    test_only = " ".join(p for p in test_set.split() if p not in run_set.split())
    return [
        dict(name="root: apt-get directly, only the missing package",
             uid="0", installed=all_but_wayland, set="run", status=0,
             calls=["apt-get update -q", INSTALL + "qt6-wayland"]),
        dict(name="not root: through sudo",
             uid="1000", installed=all_but_wayland, set="test", status=0,
             calls=["sudo DEBIAN_FRONTEND=noninteractive apt-get update -q",
                    "sudo DEBIAN_FRONTEND=noninteractive " + INSTALL + "qt6-wayland"]),
        dict(name="not root and no sudo: the command to run, and stop",
             uid="1000", installed="", set="run", status=1, without=["sudo"], calls=[],
             stderr=["not running as root, and sudo is not available",
                     "apt-get update && apt-get install -y --no-install-recommends " + run_set,
                     "VOSTREL_SKIP_DEPS=1"]),
        dict(name="apt-get fails: the command to run, and stop",
             uid="0", installed=all_but_wayland, set="run", status=1, apt_status=100,
             calls=["apt-get update -q"],
             stderr=["apt-get update failed",
                     "apt-get update && apt-get install -y --no-install-recommends qt6-wayland"]),
        dict(name="no apt-get at all",
             uid="1000", installed="", set="run", status=1, without=["apt-get"], calls=[],
             stderr=["apt-get is not available", run_set]),
        dict(name="a removed package whose configuration files stay counts as missing",
             uid="0", installed=all_but_wayland, removed="qt6-wayland", set="run", status=0,
             calls=["apt-get update -q", INSTALL + "qt6-wayland"]),
        dict(name="the run set leaves the test tools out",
             uid="0", installed=run_set, set="run", status=0, calls=[]),
        dict(name="the test set takes the test tools too",
             uid="0", installed=run_set, set="test", status=0,
             calls=["apt-get update -q", INSTALL + test_only]),
        dict(name="VOSTREL_SKIP_DEPS=1 asks nothing",
             uid="1000", installed="", set="test", status=0, skip=True, calls=[], no_dpkg=True),
        dict(name="an unknown set is a usage error",
             uid="0", installed="", set="everything", status=2, calls=[], no_dpkg=True,
             stderr=['unknown package set "everything"']),
    ]


def run_script(script, case, work):
    """Runs the script with the stubs as the case sets them up: (result, calls)."""
    bin_dir = work / "bin"
    bin_dir.mkdir()
    for name, text in STUBS.items():
        if name in case.get("without", []):
            continue
        stub = bin_dir / name
        stub.write_text(text)
        stub.chmod(0o755)
    log = work / "calls"
    log.touch()
    env = {"PATH": str(bin_dir), "CALL_LOG": str(log), "STUB_UID": case["uid"],
           "STUB_INSTALLED": case["installed"], "STUB_REMOVED": case.get("removed", ""),
           "STUB_APT_STATUS": str(case.get("apt_status", 0))}
    if case.get("skip"):
        env["VOSTREL_SKIP_DEPS"] = "1"
    # The stubs are sh scripts; sh itself and basename come from the real /bin.
    (bin_dir / "sh").symlink_to("/bin/sh")
    (bin_dir / "basename").symlink_to(subprocess.run(["sh", "-c", "command -v basename"],
                                                     capture_output=True, text=True).stdout.strip())
    done = subprocess.run(["/bin/bash", script, case["set"]], env=env, capture_output=True,
                          text=True, timeout=30)
    return done, log.read_text().splitlines()


def check(script, case, work):
    done, calls = run_script(script, case, work)
    where = f'{case["name"]}: stdout {done.stdout!r}, stderr {done.stderr!r}, calls {calls}'
    assert done.returncode == case["status"], where
    asked_dpkg = [c for c in calls if c.startswith("dpkg-query ")]
    assert bool(asked_dpkg) != bool(case.get("no_dpkg")), where
    assert [c for c in calls if c.startswith(INSTALLERS)] == case["calls"], where
    for text in case.get("stderr", []):
        assert text in done.stderr, f"{where}: {text!r} missing"


def bare_machine_set(script, name):
    with tempfile.TemporaryDirectory() as work:
        done, calls = run_script(script, dict(uid="0", installed="", set=name), pathlib.Path(work))
    assert done.returncode == 0 and calls[-1].startswith(INSTALL), (done, calls)
    return calls[-1][len(INSTALL):]


def main(script):
    run_set = bare_machine_set(script, "run")
    test_set = bare_machine_set(script, "test")
    assert "qt6-wayland" in run_set.split(), run_set
    assert set(run_set.split()) < set(test_set.split()), (run_set, test_set)
    for test_tool in ("libgtest-dev", "libbenchmark-dev", "xdotool", "clang"):
        assert test_tool not in run_set.split(), run_set
    for case in cases(run_set, test_set):
        with tempfile.TemporaryDirectory() as work:
            check(script, case, pathlib.Path(work))


if __name__ == "__main__":
    main(os.path.abspath(sys.argv[1]))
