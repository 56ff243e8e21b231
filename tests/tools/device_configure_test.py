"""A device build refuses to link the host stand-ins for the console's own
libraries unless asked to, and then marks its install tree as a test image."""
import os
import shutil
import subprocess
import tempfile
import unittest

import orvani_sandbox as sb

sb.require_sandbox()
SOURCE = os.environ["ORVANI_SOURCE_DIR"]


def cmake_program():
    """CMake finds its modules from the folder it runs from, which must end in
    /bin; the sandbox's /usr/bin leads to /usr/.host-bin, so it runs from a
    prefix of its own here."""
    prefix = "/tmp/cmake-prefix"
    program = os.path.join(prefix, "bin", "cmake")
    if not os.path.exists(program):
        os.makedirs(os.path.dirname(program))
        shutil.copy(os.path.realpath(os.environ.get("ORVANI_CMAKE", "/usr/bin/cmake")), program)
        os.symlink("/usr/share", os.path.join(prefix, "share"))
    return program


def configure(*options):
    build = tempfile.mkdtemp(prefix="device-configure-", dir="/tmp")
    result = subprocess.run([cmake_program(), "-S", SOURCE, "-B", build, "-DORVANI_PLATFORM=device", "-DBUILD_TESTING=OFF"]
                            + list(options), capture_output=True, text=True, timeout=120)
    return build, result.returncode, result.stdout + result.stderr


class DeviceConfigure(unittest.TestCase):
    def test_without_the_console_libraries_it_refuses(self):
        build, status, output = configure()
        self.assertNotEqual(status, 0, output)
        # CMake breaks its message into lines.
        self.assertIn("ORVANI_VARCELL_LIBRARY, ORVANI_TINYALSA_LIBRARY not given", " ".join(output.split()))
        self.assertFalse(os.path.exists(os.path.join(build, "Makefile")))

    def test_a_test_image_says_so_and_is_marked(self):
        build, status, output = configure("-DORVANI_ACCEPT_STAND_INS=ON")
        self.assertEqual(status, 0, output)
        self.assertIn("TEST IMAGE", output)
        mark = sb.read(os.path.join(build, "STAND-INS.txt"))
        self.assertIn("This is a test image", mark)
        for seam in ("mixer", "varcell"):
            self.assertIn("  %s\n" % seam, mark)
        # The install step puts the mark in the top folder of the tree.
        self.assertIn("STAND-INS.txt", sb.read(os.path.join(build, "cmake_install.cmake")))


if __name__ == "__main__":
    unittest.main()
