"""What an installed Vostrel consists of: the desktop entry, metainfo and
manual pages as their validators and readers see them, the files that
`cmake --install` puts in place, and the Debian package that CPack builds.

Usage: packaging_test.py BUILD_DIR APP_ID TEST_CLASS...
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

BUILD, APP_ID = os.path.abspath(sys.argv[1]), sys.argv[2]
SOURCE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
PROGRAMS = {
    "vostrel": os.path.join(BUILD, "src/app/vostrel"),
    "vostrel-scan": os.path.join(BUILD, "src/cli/vostrel-scan"),
    "vostrel-number-service": os.path.join(BUILD, "tools/number-service/vostrel-number-service"),
}
ICON_SIZES = (48, 128, 256)

# Every file an install holds, relative to the prefix, and nothing else.
INSTALLED = sorted(
    [f"bin/{name}" for name in PROGRAMS]
    + [f"share/applications/{APP_ID}.desktop",
       f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
       f"share/metainfo/{APP_ID}.metainfo.xml",
       "share/doc/vostrel/README.md", "share/doc/vostrel/LICENSE"]
    + [f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES]
    + [f"share/man/man1/{name}.1" for name in PROGRAMS])


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=120, **kwargs)


def without_display():
    """The environment of a terminal with no graphical session."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return env


def files_under(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, names in os.walk(root) for f in names)


def png_size(path):
    with open(path, "rb") as png:
        header = png.read(24)
    assert header[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG"
    return struct.unpack(">II", header[16:24])


def version_of(program_path):
    """The version that `PROGRAM --version` prints, checking its form."""
    result = run([program_path, "--version"], env=without_display())
    name = os.path.basename(program_path)
    assert result.returncode == 0, f"{name} --version: status {result.returncode}: {result.stderr}"
    match = re.fullmatch(re.escape(name) + r" (\d+\.\d+\.\d+)\n", result.stdout)
    assert match, f"{name} --version printed {result.stdout!r}"
    return match.group(1)


class DataFilesTest(unittest.TestCase):
    """The files a desktop reads, as their own validators judge them."""

    def test_desktop_entry_passes_validation_without_remarks(self):
        entry = os.path.join(BUILD, "data", f"{APP_ID}.desktop")
        result = run(["desktop-file-validate", entry])
        # Hints and warnings exit 0 but are remarks all the same.
        self.assertEqual((result.returncode, result.stdout + result.stderr), (0, ""))

    def test_metainfo_passes_validation(self):
        metainfo = os.path.join(BUILD, "data", f"{APP_ID}.metainfo.xml")
        result = run(["appstreamcli", "validate", "--no-net", metainfo])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_metainfo_release_is_the_programs_version(self):
        tree = ElementTree.parse(os.path.join(BUILD, "data", f"{APP_ID}.metainfo.xml"))
        releases = [r.get("version") for r in tree.getroot().iter("release")]
        self.assertEqual(releases, [version_of(PROGRAMS["vostrel"])])

    def test_window_program_answers_version_without_a_display(self):
        version_of(PROGRAMS["vostrel"])

    def test_manual_pages_render_without_warnings(self):
        for name in PROGRAMS:
            page = os.path.join(SOURCE, "data", "man", f"{name}.1")
            env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
            result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", page], env=env)
            self.assertEqual((result.returncode, result.stderr), (0, ""), name)

    def test_manual_pages_describe_every_option_of_the_help(self):
        for name in ("vostrel-scan", "vostrel-number-service"):
            help_text = run([PROGRAMS[name], "--help"]).stdout
            options = set(re.findall(r"(?<![\w-])--?[a-z][a-z-]*", help_text))
            self.assertTrue(options, f"{name} --help printed no options")
            with open(os.path.join(SOURCE, "data", "man", f"{name}.1"), encoding="utf-8") as f:
                page = f.read().replace("\\-", "-")
            missing = sorted(o for o in options if not re.search(
                r"(?<![\w-])" + re.escape(o) + r"(?![\w-])", page))
            self.assertEqual(missing, [], f"options of {name} --help missing from {name}.1")


class InstallTest(unittest.TestCase):
    """`cmake --install` into a staging folder."""

    def test_install_holds_exactly_the_expected_files(self):
        with tempfile.TemporaryDirectory() as staging:
            prefix = os.path.join(staging, "usr")
            result = run(["cmake", "--install", BUILD, "--prefix", prefix])
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(files_under(staging), [f"usr/{f}" for f in INSTALLED])
            for name in PROGRAMS:
                self.assertTrue(os.access(os.path.join(prefix, "bin", name), os.X_OK), name)
            for n in ICON_SIZES:
                icon = os.path.join(prefix, f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png")
                self.assertEqual(png_size(icon), (n, n))


class PackageTest(unittest.TestCase):
    """The Debian package from CPack, read with dpkg-deb and unpacked."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="vostrel-package-")
        result = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                      "-B", cls.work], cwd=BUILD)
        assert result.returncode == 0, result.stdout + result.stderr
        debs = [f for f in os.listdir(cls.work) if f.endswith(".deb")]
        assert len(debs) == 1, debs
        cls.deb_name = debs[0]
        cls.deb = os.path.join(cls.work, debs[0])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()

    def test_control_fields(self):
        version = version_of(PROGRAMS["vostrel"])
        self.assertEqual(self.deb_name, f"vostrel_{version}_amd64.deb")
        self.assertEqual(self.field("Package"), "vostrel")
        self.assertEqual(self.field("Version"), version)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^<>@]+@[^<>@]+>$")
        self.assertNotEqual(self.field("Description"), "")

    def test_depends_on_the_libraries_and_the_chinese_font(self):
        depends = {d.strip().split(" ")[0] for d in self.field("Depends").split(",")}
        for package in ("libqt6widgets6", "libqt6gui6", "libqt6core6", "libcurl4",
                        "libpcre2-16-0", "libstdc++6", "libc6", "fonts-wqy-microhei"):
            self.assertIn(package, depends)

    def test_holds_exactly_the_installed_files_under_usr(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout.splitlines()
        files = sorted(line.split()[-1] for line in listing if line.startswith("-"))
        self.assertEqual(files, [f"./usr/{f}" for f in INSTALLED])

    def test_unpacked_programs_run(self):
        root = os.path.join(self.work, "root")
        result = run(["dpkg-deb", "--extract", self.deb, root])
        self.assertEqual(result.returncode, 0, result.stderr)
        for name in ("vostrel", "vostrel-scan"):
            self.assertEqual(version_of(os.path.join(root, "usr/bin", name)),
                             self.field("Version"), name)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
