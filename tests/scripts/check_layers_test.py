#!/usr/bin/python3
"""The layering check on small trees and libraries: what it must refuse and
what it lets by."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "check_layers.py")


def build_libraries(build, calls):
    """One static library per layer, each defining f_<name>(); calls maps a
    library to the library whose function it calls."""
    names = ["qn_platform", "qn_base", "qn_mime", "qn_mailstore", "qn_web", "qn_login",
             "qn_page", "qn_receive", "qn_send"]
    for name in names:
        with open(os.path.join(build, name + ".c"), "w") as f:
            callee = calls.get(name)
            if callee:
                f.write(f"void f_{callee}(void);\n")
            f.write(f"void f_{name}(void) {{ {f'f_{callee}();' if callee else ''} }}\n")
    # One compiler run for all of them: the test is about the symbols, not C++.
    subprocess.run(["cc", "-c"] + [name + ".c" for name in names], cwd=build, check=True)
    for name in names:
        subprocess.run(["ar", "rcs", f"lib{name}.a", name + ".o"], cwd=build, check=True)


def run_checker(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECKER, "--source", root],
                                capture_output=True, text=True)
        return result.returncode, result.stdout


class IncludeLines(unittest.TestCase):
    CASES = [
        # (file, its include, refused)
        ("mail/mime/a.cpp", "web/page.h", True),          # mail reaching up to web
        ("mail/mime/a.cpp", "mail/store/list.h", True),   # mime lies below the store
        ("mail/store/a.cpp", "mail/net/pop.h", True),
        ("login/a.cpp", "receive/frame.h", True),         # siblings never meet
        ("send/addrbook/a.cpp", "page/level.h", True),
        ("base/a.cpp", "platform/cstring.h", False),
        ("mail/net/a.cpp", "mail/store/list.h", False),
        ("send/addrbook/a.cpp", "send/frame.h", False),
        ("host/a.cpp", "web/session_check.h", False),
        ("tests/web/a.cpp", "login/frame.h", False),      # tests may use any layer
    ]

    def test_each_case(self):
        for path, target, refused in self.CASES:
            with self.subTest(path=path, target=target):
                code, out = run_checker({path: f'#include "{target}"\n#include <string>\n'})
                self.assertEqual(code, 1 if refused else 0, out)
                if refused:
                    self.assertIn(f"{path}:1:", out)

    def test_a_folder_without_a_place_is_refused(self):
        code, out = run_checker({"extras/a.cpp": '#include "platform/types.h"\n'})
        self.assertEqual(code, 1)
        self.assertIn("no place in the layer order", out)


class LibrarySymbols(unittest.TestCase):
    CASES = [
        # (caller, callee, refused)
        ("qn_mime", "qn_web", True),      # the mail engine needing the page layer
        ("qn_login", "qn_receive", True),  # siblings never meet
        ("qn_web", "qn_mime", False),
        ("qn_receive", "qn_platform", False),
    ]

    def test_each_case(self):
        for caller, callee, refused in self.CASES:
            with self.subTest(caller=caller, callee=callee), \
                    tempfile.TemporaryDirectory() as build, tempfile.TemporaryDirectory() as root:
                build_libraries(build, {caller: callee})
                result = subprocess.run(
                    [sys.executable, CHECKER, "--source", root, "--build", build],
                    capture_output=True, text=True)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout)
                if refused:
                    self.assertIn(f"lib{caller}.a needs f_{callee},", result.stdout)

    def test_a_missing_library_is_reported(self):
        with tempfile.TemporaryDirectory() as build, tempfile.TemporaryDirectory() as root:
            build_libraries(build, {})
            os.remove(os.path.join(build, "libqn_send.a"))
            result = subprocess.run([sys.executable, CHECKER, "--source", root, "--build", build],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 1)
            self.assertIn("libqn_send.a: not built", result.stdout)


if __name__ == "__main__":
    unittest.main()
