#!/usr/bin/python3
"""The map check on small fixture trees: a library without a row (a subsystem planted in the layer map
and the tree but not in the map), rows naming folders, files or binding files that do not exist, a row's
folders differing from its library's, module records in none of a row's files, binding manifests and
slots no row names, and docs pages without a "Code:" line or naming paths that do not exist."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                                  "Tools", "CheckMap.py")

HEADER = ("| Subsystem | Folders | Library | Front door | Module | Bindings | Writer area | Tests | Docs |\n"
          "|---|---|---|---|---|---|---|---|---|\n")
CORE_ROW = "| Core | `Runtime/Core` | `nerin_core` | `Runtime/Core/Log.h` | — | `Math` | — | `Tests/Runtime/Core` | — |\n"
AUDIO_ROW = ("| Audio | `Runtime/Audio`, `Runtime/Audio/Filters` | `nerin_audio` | `Runtime/Audio/AudioManager.h` | "
             "`Runtime/Audio/AudioModule.cpp` | `BaseClass` | `Tools/SerializedFileWriter/Audio` | `Tests/Runtime/Audio` | "
             "`docs/audio.md` |\n")
SLOTS = ("\n| Slot | Declared in | Installed by | Called by | Why |\n|---|---|---|---|---|\n"
         "| `IPhysics` | `Runtime/Core/IPhysics.h` | `Runtime/Audio/AudioModule.cpp` | — | up |\n")

FILES = {
    "Runtime/Core/Log.h": "#pragma once\n",
    "Runtime/Core/IPhysics.h": "#pragma once\nclass IPhysics {};\nNERIN_SERVICE_ACCESSORS(IPhysics);\n",
    "Runtime/Audio/AudioManager.h": "#pragma once\n",
    "Runtime/Audio/AudioModule.cpp": "const EngineModule kAudioModule = {\n};\n",
    "Runtime/Audio/Filters/Echo.cpp": "\n",
    "Runtime/ExportGenerated/Math.cpp": "\n",
    "Runtime/ExportGenerated/Math.bindings": "file Math\n",
    "Runtime/ExportGenerated/BaseClass.cpp": "\n",
    "Runtime/ExportGenerated/BaseClass.bindings": "file BaseClass\n",
    "Tests/Runtime/Core/LogTests.cpp": "\n",
    "Tools/SerializedFileWriter/Audio/AudioDescription.cpp": "\n",
    "Tests/Runtime/Audio/AudioTests.cpp": "\n",
    "docs/audio.md": "# Audio\n\nCode: `Runtime/Audio`, tests in\n`Tests/Runtime/Audio`.\n\nAudio plays.\n",
    "docs/map.md": "# Map\n\n" + HEADER + CORE_ROW + AUDIO_ROW + SLOTS,
}
ENTRIES = {
    "nerin_core": {"kind": "library", "dirs": ["Runtime/Core"], "modules": []},
    "nerin_audio": {"kind": "library", "dirs": ["Runtime/Audio", "Runtime/Audio/Filters"], "modules": ["kAudioModule"]},
    "AudioTests": {"kind": "program", "dirs": [], "files": ["Tests/Runtime/Audio/AudioTests.cpp"]},
}


def run(files=None, entries=None):
    with tempfile.TemporaryDirectory() as root:
        for path, text in (FILES if files is None else files).items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        layer_map = os.path.join(root, "build", "NerinLayers.json")
        os.makedirs(os.path.dirname(layer_map))
        with open(layer_map, "w", encoding="utf-8") as f:
            json.dump({"root": root, "entries": ENTRIES if entries is None else entries}, f)
        result = subprocess.run([sys.executable, CHECKER, layer_map], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines(), result.stderr


def changed(path, old, new):
    files = dict(FILES)
    assert old in files[path], old
    files[path] = files[path].replace(old, new)
    return files


class CheckMapTests(unittest.TestCase):
    def test_a_true_map_passes(self):
        code, out, err = run()
        self.assertEqual(0, code, out + [err])

    def test_a_planted_subsystem_missing_from_the_map_fails(self):
        files = dict(FILES, **{"Runtime/Wind/WindZone.cpp": "\n"})
        entries = dict(ENTRIES, nerin_wind={"kind": "library", "dirs": ["Runtime/Wind"], "modules": []})
        code, out, _ = run(files, entries)
        self.assertEqual(1, code)
        self.assertEqual(["docs/map.md: library nerin_wind (Runtime/Wind) has no row",
                          "CheckMap: 1 fault(s) in the map"], out)

    def test_faults_of_a_row(self):
        # (file, text replaced, replacement, the fault expected)
        cases = [
            ("docs/map.md", "`Runtime/Core/Log.h`", "`Runtime/Core/Logging.h`",
             "docs/map.md:5: front door `Runtime/Core/Logging.h` does not exist"),
            ("docs/map.md", "`Tests/Runtime/Audio`", "`Tests/Runtime/Sound`",
             "docs/map.md:6: tests `Tests/Runtime/Sound` does not exist"),
            ("docs/map.md", "`Runtime/Audio`, `Runtime/Audio/Filters`", "`Runtime/Audio`",
             "docs/map.md:6: the folders miss Runtime/Audio/Filters, a folder of nerin_audio"),
            ("docs/map.md", "`Runtime/Core` |", "`Runtime/Core`, `Runtime/Audio/Filters` |",
             "docs/map.md:5: Runtime/Audio/Filters is not a folder of nerin_core"),
            ("docs/map.md", "`Runtime/Core` |", "`Runtime/Kore` |",
             "docs/map.md:5: folders `Runtime/Kore` does not exist"),
            ("docs/map.md", "`nerin_core`", "`nerin_kore`",
             "docs/map.md:5: nerin_kore is not a library of the layer map"),
            ("docs/map.md", "`nerin_core`", "`AudioTests`",
             "docs/map.md:5: AudioTests is not a library of the layer map"),
            ("docs/map.md", "`Math`", "`Maths`",
             "docs/map.md:5: binding file Runtime/ExportGenerated/Maths.cpp does not exist"),
            ("docs/map.md", "`Math`", "—",
             "docs/map.md: binding file Math (Math.bindings) is named by no row"),
            ("Runtime/Audio/AudioModule.cpp", "kAudioModule", "kSoundModule",
             "docs/map.md:6: module kAudioModule of nerin_audio is defined in none of the row's module files"),
            ("docs/map.md", "| `Tests/Runtime/Core` | — |", "| `Tests/Runtime/Core` |",
             "docs/map.md:5: the row has 8 cells, the table 9 columns"),
            ("docs/map.md", "`Tools/SerializedFileWriter/Audio`", "`Tools/SerializedFileWriter/Sound`",
             "docs/map.md:6: writer area `Tools/SerializedFileWriter/Sound` does not exist"),
            ("docs/audio.md", "Code:", "Files:",
             "docs/map.md:6: the docs page docs/audio.md has no \"Code:\" line"),
            ("docs/audio.md", "`Tests/Runtime/Audio`", "`Tests/Runtime/Sound`",
             "docs/audio.md:4: `Tests/Runtime/Sound` does not exist"),
            ("docs/map.md", "# Map\n", "# Map\n\nThe kit is `Runtime/AudioKit/AudioKit.h`.\n",
             "docs/map.md:3: `Runtime/AudioKit/AudioKit.h` does not exist"),
        ]
        for path, old, new, fault in cases:
            with self.subTest(fault=fault):
                code, out, err = run(changed(path, old, new))
                self.assertEqual(1, code, out + [err])
                self.assertIn(fault, out)

    def test_a_library_in_two_rows_fails(self):
        files = changed("docs/map.md", AUDIO_ROW, AUDIO_ROW + CORE_ROW)
        code, out, _ = run(files)
        self.assertEqual(1, code)
        self.assertIn("docs/map.md:7: nerin_core has a row already (line 5)", out)

    def test_every_slot_has_a_row_in_its_header(self):
        cases = [
            ({"Runtime/Core/ICursors.h": "#pragma once\nNERIN_SERVICE_ACCESSORS(ICursors);\n"},
             "docs/map.md: slot ICursors (Runtime/Core/ICursors.h) has no row"),
            ({"Runtime/Core/IPhysics.h": "#pragma once\n// NERIN_SERVICE_ACCESSORS(IPhysics) in a comment\n"},
             "docs/map.md:10: IPhysics is declared with NERIN_SERVICE_ACCESSORS nowhere"),
            ({"Runtime/Core/IPhysics.h": "#pragma once\n", "Runtime/Audio/IPhysics.h": "NERIN_SERVICE_ACCESSORS(IPhysics);\n"},
             "docs/map.md:10: IPhysics is declared in Runtime/Audio/IPhysics.h, which the row does not name"),
        ]
        for extra, fault in cases:
            with self.subTest(fault=fault):
                code, out, err = run(dict(FILES, **extra))
                self.assertEqual(1, code, out + [err])
                self.assertIn(fault, out)

    def test_an_unusable_map_is_an_error_not_a_pass(self):
        cases = [
            dict(FILES, **{"docs/map.md": "# Map\n\nNo tables.\n"}),
            dict(FILES, **{"docs/map.md": "# Map\n\n" + HEADER + CORE_ROW}),
            dict(FILES, **{"docs/map.md": "# Map\n\n| Subsystem | Library |\n|---|---|\n" + SLOTS}),
            dict(FILES, **{"docs/map.md": "# Map\n\n" + HEADER.replace("Writer area | ", "").replace("---|", "", 1)
                           + SLOTS}),
        ]
        for files in cases:
            with self.subTest(map=files["docs/map.md"][:60]):
                self.assertEqual(2, run(files)[0])
        files = dict(FILES)
        del files["docs/map.md"]
        self.assertEqual(2, run(files)[0])


if __name__ == "__main__":
    unittest.main()
