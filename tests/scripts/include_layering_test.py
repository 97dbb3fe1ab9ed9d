#!/usr/bin/env python3
"""The include layering check on small trees: each fault it must see, and a sound tree."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import include_layering  # noqa: E402

SOUND = {
    "platform/address.hpp": "",
    "interface/host_interface.hpp": '#include "platform/address.hpp"\n',
    "driver/base/module_state.hpp": '#include "interface/host_interface.hpp"\n',
    "driver/output/print_strip.cpp": '#include "driver/base/module_state.hpp"\n',
    "driver/loader/module_load.cpp": '#include "driver/output/print_strip.cpp"\n'
    '#include "driver/base/module_state.hpp"\n',
    "host/runtime/host.cpp": '#include "interface/host_interface.hpp"\n',
    "host/job/page_job.cpp": '#include "host/runtime/host.cpp"\n#include <vector>\n',
    "cli/main.cpp": '#include "host/job/page_job.cpp"\n#include "preview/preview.hpp"\n',
    "preview/preview.hpp": '#include "render.hpp"\n',
    "preview/render.hpp": "",
}


def faults_of(extra):
    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder)
        for name, text in {**SOUND, **extra}.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return include_layering.check(root)


class IncludeLayering(unittest.TestCase):
    def test_sound_tree_passes(self):
        self.assertEqual(faults_of({}), [])

    def test_refused_includes(self):
        cases = [
            ("host/job/x.cpp", '#include "driver/base/module_state.hpp"\n', "through interface/"),
            ("app/x.cpp", '\n#include "driver/output/print_strip.cpp"\n', "through interface/"),
            ("cups/x.cpp", '#  include  "driver/base/module_state.hpp"\n', "through interface/"),
            ("driver/text/x.cpp", '#include "host/runtime/host.cpp"\n', "only on interface/"),
            ("host/runtime/x.cpp", '#include "preview/preview.hpp"\n', "previewer"),
            ("preview/x.cpp", '#include "platform/address.hpp"\n', "previewer"),
            ("interface/x.hpp", '#include "driver/base/module_state.hpp"\n', "through interface/"),
            ("platform/x.hpp", '#include "interface/host_interface.hpp"\n', "nothing of ours"),
        ]
        for name, text, why in cases:
            with self.subTest(name=name):
                faults = faults_of({name: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(f"{name}:{text.count(chr(10))}: includes ", faults[0])
                self.assertIn(why, faults[0])

    def test_folders_that_include_each_other(self):
        cases = [
            # The module's base reaching back into a subsystem that builds on it.
            ("driver/base/module_state.cpp", '#include "driver/output/print_strip.cpp"\n'),
            # A longer loop, through a relative include.
            ("driver/output/x.hpp", '#include "../loader/module_load.cpp"\n'),
            ("host/runtime/x.hpp", '#include "host/job/page_job.cpp"\n'),
        ]
        for name, text in cases:
            with self.subTest(name=name):
                faults = faults_of({name: text})
                self.assertEqual(len(faults), 1, faults)
                self.assertIn("folders include each other", faults[0])
                self.assertIn(f"({name}:1)", faults[0])


if __name__ == "__main__":
    unittest.main()
