"""The layer check against fake trees that carry the real table of closed
boundaries: a clean tree passes, a planted crossing fails naming its file,
line and boundary.

    check_layers_test.py CHECK_SCRIPT LAYERS_TABLE
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, TABLE = sys.argv[1], sys.argv[2]

# Includes that every rule allows, in files the rules cover.
CLEAN_FILES = {
    "skiv/SKIVMachine.cpp": ['#include "skiv/SKIVMachine.h"', '#include "agentvalues/AgentHandle.h"',
                             '#include "common/Catalogue.h"', "#include <vector>"],
    "skiv/handlers/AgentHandlers.cpp": ['#include "agents/Agent.h"', '#include "creature/Creature.h"'],
    "agentvalues/AgentHandle.h": ['#include "common/BasicException.h"'],
    "common/Catalogue.cpp": ['#include "platform/Files.h"', '#include "common/Catalogue.h"'],
    "app/App.cpp": ['#include "world/World.h"'],
}


def make_tree(root, files):
    (root / "docs").mkdir()
    shutil.copy(TABLE, root / "docs" / "layers.md")
    for name, lines in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text("// fake\n" + "\n".join(lines) + "\n")


def run_check(root):
    return subprocess.run([sys.executable, CHECK, str(root)], capture_output=True, text=True)


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.root)

    def test_a_clean_tree_passes(self):
        make_tree(self.root, CLEAN_FILES)
        result = run_check(self.root)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_a_planted_crossing_fails_naming_file_line_and_boundary(self):
        # (file, line planted as its third line, the include, the boundary)
        cases = [
            ("skiv/SKIVMachine.cpp", '#include "skiv/handlers/GeneralHandlers.h"', "skiv/handlers/GeneralHandlers.h",
             "skiv/* may not include skiv/handlers/"),
            ("skiv/Orderiser.h", '#include "skiv/dictionary/Dictionary.h"', "skiv/dictionary/Dictionary.h",
             "skiv/* may not include skiv/dictionary/"),
            ("skiv/SKIVMachine.cpp", '#include "agents/Agent.h"', "agents/Agent.h", "skiv/* may not include agents/"),
            ("skiv/SKIVMachineCamera.cpp", '#include "display/RemoteCamera.h"', "display/RemoteCamera.h",
             "skiv/* may not include display/"),
            ("skiv/Scriptorium.cpp", "#  include <app/App.h>", "app/App.h", "skiv/* may not include app/"),
            ("agentvalues/AgentHandle.cpp", '#include "creature/Creature.h"', "creature/Creature.h",
             "agentvalues/** may not include creature/"),
            ("common/Catalogue.cpp", '#include "skiv/SKIVVar.h"', "skiv/SKIVVar.h", "common/** may not include skiv/"),
            ("common/deep/Inner.h", '#include "world/World.h"', "world/World.h", "common/** may not include world/"),
            ("platform/Files.cpp", '#include "sound/SoundManager.h"', "sound/SoundManager.h",
             "platform/** may not include sound/"),
        ]
        for number, (name, planted, included, boundary) in enumerate(cases):
            with self.subTest(file=name, planted=planted):
                root = self.root / str(number)
                root.mkdir()
                files = {key: list(lines) for key, lines in CLEAN_FILES.items()}
                files.setdefault(name, ["#include <string>"]).insert(1, planted)
                make_tree(root, files)
                result = run_check(root)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertEqual(result.stdout, f'{name}:3: includes "{included}": {boundary}\n')

    def test_a_tree_without_the_table_is_refused(self):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 2)
        self.assertIn("layers.md", result.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
