#!/usr/bin/python3
"""The layering check on small trees: what it must refuse and what it lets by."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                       "check_layers.py")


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


if __name__ == "__main__":
    unittest.main()
