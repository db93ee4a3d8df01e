#!/usr/bin/env python3
"""The install layout and the Debian packages, checked with the tools a distribution uses.

Usage: packages_test.py BUILD_DIR CMAKE CPACK MAKE_DOCUMENT

The build tree is installed into a staging root and packed by CPack into a folder of the test's
own; the layout is compared with Debian's, the packages are checked by lintian, the desktop
entry by desktop-file-validate, the AppStream data by appstreamcli, and the packages' contents,
extracted with dpkg-deb into a root of their own, must run from there: the program exports a
document to PDF, the store server answers --help and starts on its demo catalogue.
"""
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest
import urllib.request

BUILD, CMAKE, CPACK, MAKE_DOCUMENT = sys.argv[1:5]
DOCUMENT_TEXT = "Zekra 安装包 2026"
WORK = tempfile.mkdtemp(prefix="packages-")


def run(command, timeout=300, **kwargs):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          timeout=timeout, **kwargs)
    return done.returncode, done.stdout.decode("utf-8", "replace")


def must(command, timeout=300, **kwargs):
    code, output = run(command, timeout, **kwargs)
    if code != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(command), code, output))
    return output


class Installed(unittest.TestCase):
    """cmake --install into a staging root."""

    @classmethod
    def setUpClass(cls):
        cls.root = os.path.join(WORK, "stage")
        must([CMAKE, "--install", BUILD, "--prefix", "/usr"],
             env=dict(os.environ, DESTDIR=cls.root))
        cls.prefix = os.path.join(cls.root, "usr")

    def test_layout(self):
        # Only programs and links to them in bin/; no library and no data folder.
        bin_dir = os.path.join(self.prefix, "bin")
        self.assertEqual(sorted(os.listdir(bin_dir)),
                         ["ZekraApp", "zekra", "zekra-store-server", "zekra-thumbnailer"])
        self.assertEqual(os.readlink(os.path.join(bin_dir, "ZekraApp")), "zekra")
        for name in os.listdir(bin_dir):
            path = os.path.join(bin_dir, name)
            self.assertTrue(os.path.isfile(path) and os.access(path, os.X_OK), name)
        expected = [
            "lib/zekra/ZekraApp-bin", "lib/zekra/libZekraCore.so", "lib/zekra/libZekraStorage.so",
            "lib/zekra/libZekraGeodata.so", "lib/zekra/libZekraVision.so",
            "share/zekra/Template", "share/zekra/Resource", "share/zekra/config/userProtocol.txt",
            "share/zekra-store/store-seed",
            "share/applications/org.zekra.Zekra.desktop",
            "share/metainfo/org.zekra.Zekra.metainfo.xml",
            "share/icons/hicolor/scalable/apps/zekra.svg",
            "share/icons/hicolor/16x16/apps/zekra.png", "share/icons/hicolor/512x512/apps/zekra.png",
            "share/icons/hicolor/48x48/mimetypes/application-x-zekra-document.png",
            "share/mime/packages/zekra-document.xml", "share/thumbnailers/zekra.thumbnailer",
            "share/man/man1/zekra.1.gz", "share/doc/zekra/copyright",
            "lib/systemd/system/zekra-store-server@.service",
            "lib/sysusers.d/zekra-store-server.conf", "lib/tmpfiles.d/zekra-store-server.conf",
        ]
        for path in expected:
            self.assertTrue(os.path.exists(os.path.join(self.prefix, path)), path)
        # The program and its libraries find each other in their own folder.
        for path in glob.glob(os.path.join(self.prefix, "lib/zekra/*")):
            if os.path.isfile(path):
                dynamic = must(["readelf", "-d", path])
                self.assertIn("[$ORIGIN]", dynamic, path)
        unit = open(os.path.join(self.prefix, "lib/systemd/system/zekra-store-server@.service"),
                    encoding="utf-8").read()
        self.assertIn("ExecStart=/usr/bin/zekra-store-server ", unit)

    def test_desktop_entry_and_appstream(self):
        desktop = os.path.join(self.prefix, "share/applications/org.zekra.Zekra.desktop")
        self.assertEqual(must(["desktop-file-validate", desktop]).strip(), "")
        entry = open(desktop, encoding="utf-8").read()
        self.assertIn("Exec=zekra %f\n", entry)
        self.assertIn("MimeType=application/x-zekra-document;\n", entry)
        self.assertIn("Name[zh_CN]=", entry)
        must(["appstreamcli", "validate", "--no-net",
              os.path.join(self.prefix, "share/metainfo/org.zekra.Zekra.metainfo.xml")])

    def test_installed_program_exports(self):
        document = os.path.join(WORK, "installed.zis")
        must([MAKE_DOCUMENT, "--text", DOCUMENT_TEXT, document])
        output = os.path.join(WORK, "installed.pdf")
        must([os.path.join(self.prefix, "bin/zekra"), "--export", output, document])
        self.assertIn(b"%PDF", open(output, "rb").read(8))


class Packages(unittest.TestCase):
    """cpack -G DEB, then the distribution's checks and a run from the extracted packages."""

    @classmethod
    def setUpClass(cls):
        cls.out = os.path.join(WORK, "packages")
        must([CPACK, "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
              "-B", cls.out], timeout=600)
        cls.debs = {os.path.basename(p).split("_")[0]: p
                    for p in glob.glob(os.path.join(cls.out, "*.deb"))}
        cls.root = os.path.join(WORK, "extracted")
        for deb in cls.debs.values():
            must(["dpkg-deb", "-x", deb, cls.root])

    def test_both_packages(self):
        self.assertEqual(sorted(self.debs), ["zekra", "zekra-store-server"])
        self.assertIn("usr/bin/zekra-thumbnailer", must(["dpkg-deb", "-c", self.debs["zekra"]]))
        server = must(["dpkg-deb", "-c", self.debs["zekra-store-server"]])
        self.assertIn("usr/share/zekra-store/store-seed/", server)
        depends = must(["dpkg-deb", "-f", self.debs["zekra"], "Depends"])
        self.assertIn("libqt5quick5", depends)  # computed by dpkg-shlibdeps

    def test_lintian_reports_no_error(self):
        code, output = run(["lintian", "--tag-display-limit", "0"] + sorted(self.debs.values()))
        print(output)
        errors = [line for line in output.splitlines() if line.startswith("E:")]
        self.assertEqual(errors, [])

    def test_extracted_program_exports(self):
        document = os.path.join(WORK, "extracted.zis")
        must([MAKE_DOCUMENT, "--text", DOCUMENT_TEXT, document])
        output = os.path.join(WORK, "extracted.pdf")
        must([os.path.join(self.root, "usr/bin/zekra"), "--export", output, document])
        self.assertIn(b"%PDF", open(output, "rb").read(8))

    def test_extracted_server_starts_seeded(self):
        server = os.path.join(self.root, "usr/bin/zekra-store-server")
        self.assertIn("--data", must([server, "--help"]))
        data = os.path.join(WORK, "store")
        process = subprocess.Popen([server, "--data", data, "--port", "0", "--seed"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            line = process.stdout.readline().decode("utf-8", "replace").strip()
            self.assertTrue(line.startswith("listening on "), line)
            address = line[len("listening on "):]
            with urllib.request.urlopen(
                    "http://%s/api/v1/store/packages?pageIndex=1&pageMax=20" % address,
                    timeout=30) as reply:
                body = reply.read().decode("utf-8")
            self.assertIn('"statusCode"', body)
            self.assertIn("\"packages\":[{", body)
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=60)
            process.stdout.close()


if __name__ == "__main__":
    try:
        unittest.main(argv=sys.argv[:1], verbosity=2)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
