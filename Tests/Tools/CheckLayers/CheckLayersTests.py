#!/usr/bin/python3
"""The layer check on small fixture trees: undeclared includes (quoted or in angle brackets, from sources,
headers, .inc and grammar files), transitive dependencies, folder ownership, programs, link-only
implementation edges, libraries nested in the folders of others, folders without a library of their own
over libraries of several floors, declared dependencies of which nothing is included, libraries reaching
one they are not built on and dependency cycles."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                                  "Tools", "CheckLayers.py")


def library(dirs, deps=(), linked=()):
    return {"kind": "library", "dirs": list(dirs), "files": [], "deps": list(deps) + list(linked),
            "linked": list(linked)}


def program(files, deps=()):
    return {"kind": "program", "dirs": [], "files": list(files), "deps": list(deps)}


class Fixture:
    """A source tree (path -> text) and a layer map, written to a temporary folder."""

    def __init__(self, files, entries, implementations=(), area_roots=()):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        self.map = os.path.join(root, "build", "NerinLayers.json")
        os.makedirs(os.path.dirname(self.map))
        with open(self.map, "w", encoding="utf-8") as f:
            json.dump({"root": root, "area_roots": list(area_roots),
                       "link_implementations": [list(p) for p in implementations], "entries": entries}, f)

    def run(self):
        result = subprocess.run([sys.executable, CHECKER, self.map], capture_output=True, text=True)
        self.folder.cleanup()
        return result.returncode, result.stdout.splitlines(), result.stderr


# Three layers: Core at the bottom, Objects on it, Player on Objects.
LAYERED_FILES = {
    "Runtime/Core/Log.h": "#pragma once\n",
    "Runtime/Core/Log.cpp": '#include "Runtime/Core/Log.h"\n',
    "Runtime/Objects/Object.h": '#pragma once\n#include "Runtime/Core/Log.h"\n',
    "Runtime/Player/Player.cpp": '#include "Runtime/Objects/Object.h"\n#include "Runtime/Core/Log.h"\n',
}
LAYERED_ENTRIES = {
    "core": library(["Runtime/Core"]),
    "objects": library(["Runtime/Objects"], ["core"]),
    "player": library(["Runtime/Player"], ["objects"]),
}


def with_file(path, text):
    files = dict(LAYERED_FILES)
    files[path] = text
    return files


class CheckLayersTests(unittest.TestCase):
    def test_declared_and_transitive_includes_pass(self):
        code, out, err = Fixture(LAYERED_FILES, LAYERED_ENTRIES).run()
        self.assertEqual(0, code, out + [err])

    def test_an_include_upwards_fails_with_file_line_and_both_libraries(self):
        files = with_file("Runtime/Core/Log.cpp", '#include "Runtime/Core/Log.h"\n\n#include "Runtime/Player/Player.h"\n')
        code, out, _ = Fixture(files, LAYERED_ENTRIES).run()
        self.assertEqual(1, code)
        self.assertIn("Runtime/Core/Log.cpp:3: core includes Runtime/Player/Player.h (player), "
                      "which it does not depend on", out)

    def test_include_cases(self):
        # (included text in Runtime/Objects/Object.cpp, extra entries, expected to fail)
        cases = [
            ('"Runtime/Objects/Object.h"', {}, False),                 # own folder
            ('"Object.h"', {}, False),                                  # beside the includer
            ('"Runtime/Player/Player.h"', {}, True),                    # a library above
            ('"Runtime/Objects/Sub/Part.h"', {"sub": library(["Runtime/Objects/Sub"])}, True),  # subfolder is another library
            ('"Tests/Support/Helper.h"', {}, False),                    # no library owns the folder
            ('"Generated.h"', {}, False),                               # generated beside the includer
            ('<Runtime/Player/Player.h>', {}, True),                    # angle brackets on a project path
            ('<Runtime/Objects/Object.h>', {}, False),
            ('<vector>', {}, False),                                    # outside the tree
            ('<Object.h>', {}, False),                                  # not looked up beside the includer
            ('  "Runtime/Player/Player.h"', {}, True),                  # spacing after #include
        ]
        for text, extra, fails in cases:
            with self.subTest(include=text):
                entries = dict(LAYERED_ENTRIES, **extra)
                files = with_file("Runtime/Objects/Object.cpp", "#include %s\n" % text)
                files["Runtime/Objects/Sub/Part.h"] = "#pragma once\n"
                code, out, _ = Fixture(files, entries).run()
                self.assertEqual(1 if fails else 0, code, out)

    def test_inc_and_grammar_files_are_read(self):
        for path in ["Runtime/Objects/ObjectList.inc", "Runtime/Objects/ObjectGrammar.y"]:
            with self.subTest(path=path):
                files = with_file(path, '%{\n#include "Runtime/Core/Log.h"\n#include "Runtime/Player/Player.h"\n')
                code, out, _ = Fixture(files, LAYERED_ENTRIES).run()
                self.assertEqual(1, code, out)
                self.assertIn("%s:3: objects includes Runtime/Player/Player.h (player), which it does not depend on"
                              % path, out)

    def test_an_inc_file_of_no_library_is_part_of_its_includer(self):
        entries = dict(LAYERED_ENTRIES, Tool=program(["Tools/Tool/main.cpp"], ["objects"]))
        files = with_file("Tools/Tool/main.cpp", '#include "Tools/Tool/Table.inc"\n')
        files["Tools/Tool/Table.inc"] = '#include "Runtime/Core/Log.h"\n#include "Tools/Tool/More.inc"\n'
        files["Tools/Tool/More.inc"] = '#include "Tools/Tool/Table.inc"\n'
        self.assertEqual(0, Fixture(files, entries).run()[0])
        files["Tools/Tool/More.inc"] = '#include "Tools/Tool/Table.inc"\n#include <Runtime/Player/Player.h>\n'
        code, out, _ = Fixture(files, entries).run()
        self.assertEqual(1, code, out)
        self.assertEqual(["Tools/Tool/More.inc:2: Tool includes Runtime/Player/Player.h (player), which it does not depend on",
                          "CheckLayers: 1 layer fault(s)"], out)

    def test_a_program_may_include_only_what_its_dependencies_reach(self):
        entries = dict(LAYERED_ENTRIES, ObjectTests=program(["Tests/ObjectTests.cpp"], ["objects"]))
        ok = with_file("Tests/ObjectTests.cpp", '#include "Runtime/Objects/Object.h"\n#include "Runtime/Core/Log.h"\n')
        self.assertEqual(0, Fixture(ok, entries).run()[0])
        bad = with_file("Tests/ObjectTests.cpp", '#include "Runtime/Player/Player.h"\n')
        code, out, _ = Fixture(bad, entries).run()
        self.assertEqual(1, code)
        self.assertIn("Tests/ObjectTests.cpp:1: ObjectTests includes Runtime/Player/Player.h (player), "
                      "which it does not depend on", out)

    def test_a_dependency_cycle_fails(self):
        entries = dict(LAYERED_ENTRIES, core=library(["Runtime/Core"], ["player"]))
        code, out, _ = Fixture(LAYERED_FILES, entries).run()
        self.assertEqual(1, code)
        self.assertIn("dependency cycle: core -> player -> objects -> core", out)

    def test_a_link_implementation_is_no_dependency(self):
        files = dict(LAYERED_FILES)
        files["Platform/Folders.cpp"] = '#include "Runtime/Core/Log.h"\n'
        entries = dict(LAYERED_ENTRIES, platform=library(["Platform"], ["core"]))
        # The core may link its platform implementation (no cycle) but not include it.
        self.assertEqual(0, Fixture(files, entries, [("core", "platform")]).run()[0])
        files["Runtime/Core/Log.cpp"] = '#include "Platform/Folders.h"\n'
        code, out, _ = Fixture(files, entries, [("core", "platform")]).run()
        self.assertEqual(1, code)
        self.assertIn("Runtime/Core/Log.cpp:1: core includes Platform/Folders.h (platform), "
                      "which it does not depend on", out)

    def test_a_folder_of_two_libraries_fails(self):
        entries = dict(LAYERED_ENTRIES, other=library(["Runtime/Core"]))
        code, out, _ = Fixture(LAYERED_FILES, entries).run()
        self.assertEqual(1, code)
        self.assertIn("folder Runtime/Core belongs to both core and other", out)

    def test_a_library_folder_holds_only_libraries_built_on_it(self):
        # (library owning Runtime/Objects/Sub, expected fault or None)
        fault = "folder Runtime/Objects/Sub (sub) sits inside Runtime/Objects (objects), which it is not built on"
        cases = [
            (library(["Runtime/Objects/Sub"], ["objects"]), None),          # built directly on it
            (library(["Runtime/Objects/Sub"], ["player"]), fault),          # reaching it through another
            (library(["Runtime/Objects/Sub"], ["core"]), fault),            # below it
            (library(["Runtime/Objects/Deep/Sub"], ["core"]), fault.replace("Objects/Sub", "Objects/Deep/Sub")),
        ]
        headers = {"objects": "Runtime/Objects/Object.h", "player": "Runtime/Player/Player.h", "core": "Runtime/Core/Log.h"}
        for sub, expected in cases:
            with self.subTest(sub=sub):
                files = dict(LAYERED_FILES)
                files[os.path.join(sub["dirs"][0], "Part.h")] = '#pragma once\n#include "%s"\n' % headers[sub["deps"][0]]
                code, out, _ = Fixture(files, dict(LAYERED_ENTRIES, sub=sub)).run()
                if expected is None:
                    self.assertEqual(0, code, out)
                else:
                    self.assertEqual(1, code)
                    self.assertIn(expected, out)
        # An area root that no library owns (a platform's folder) groups libraries of any floor.
        files = dict(LAYERED_FILES, **{"Platform/Linux/Core/Folders.cpp": "",
                                       "Platform/Linux/Window/Window.cpp": '#include "Runtime/Player/Player.h"\n'})
        entries = dict(LAYERED_ENTRIES, linux_core=library(["Platform/Linux/Core"]),
                       linux_window=library(["Platform/Linux/Window"], ["player"]))
        code, out, _ = Fixture(files, entries, area_roots=["Platform/Linux"]).run()
        self.assertEqual(0, code, out)

    def test_a_folder_without_a_library_holds_libraries_of_one_floor(self):
        # Libraries in Runtime/Graphics: core is floor 0, objects 1, player 2.
        fault = ("folder Runtime/Graphics holds no library of its own but libraries of several floors: "
                 "procedural (floor 2), particles (floor 3)")
        cases = [
            # (extra libraries, area roots, expected fault or None)
            ({"particles": library(["Runtime/Graphics/Particles"], ["player"]),
              "procedural": library(["Runtime/Graphics/Procedural"], ["objects"])}, [], fault),
            ({"particles": library(["Runtime/Graphics/Particles"], ["player"]),                   # deeper folders,
              "procedural": library(["Runtime/Graphics/More/Procedural"], ["objects"])}, [], fault),  # refused once
            ({"particles": library(["Runtime/Graphics/Particles"], ["player"]),
              "procedural": library(["Runtime/Graphics/Procedural"], ["objects"])}, ["Runtime/Graphics"], None),
            ({"particles": library(["Runtime/Graphics/Particles"], ["player"]),                   # one floor
              "procedural": library(["Runtime/Graphics/Procedural"], ["player"])}, [], None),
            ({"particles": library(["Runtime/Graphics/Particles", "Runtime/Graphics/Shapes"], ["player"])}, [], None),
            ({"particles": library(["Runtime/Graphics/Particles"], ["player"]),                   # the tree's top
              "procedural": library(["Procedural"], ["objects"])}, [], None),
        ]
        headers = {"objects": "Runtime/Objects/Object.h", "player": "Runtime/Player/Player.h"}
        for extra, roots, expected in cases:
            with self.subTest(extra=extra, roots=roots):
                files = dict(LAYERED_FILES)
                for lib in extra.values():
                    for d in lib["dirs"]:
                        files[os.path.join(d, "Part.cpp")] = '#include "%s"\n' % headers[lib["deps"][0]]
                code, out, _ = Fixture(files, dict(LAYERED_ENTRIES, **extra), area_roots=roots).run()
                if expected is None:
                    self.assertEqual(0, code, out)
                else:
                    self.assertEqual([expected, "CheckLayers: 1 layer fault(s)"], out)

    def test_a_declared_dependency_of_which_nothing_is_included_fails(self):
        # A library inside the networking folder declares networking only to sit there.
        files = dict(LAYERED_FILES, **{"Runtime/Network/Manager.cpp": '#include "Runtime/Player/Player.h"\n',
                                       "Runtime/Network/Sockets/Socket.cpp": '#include "Runtime/Core/Log.h"\n'})
        entries = dict(LAYERED_ENTRIES, network=library(["Runtime/Network"], ["player"]),
                       sockets=library(["Runtime/Network/Sockets"], ["network", "core"]))
        code, out, _ = Fixture(files, entries).run()
        self.assertEqual(["sockets declares a dependency on network, but includes nothing of it",
                          "CheckLayers: 1 layer fault(s)"], out)
        cases = [
            # (the text of Runtime/Sockets/Socket.cpp, the dependencies of its library, expected to fail)
            ('#include "Runtime/Network/Manager.h"\n', library(["Runtime/Sockets"], ["network"]), False),
            ('#include "Tools/Table.inc"\n', library(["Runtime/Sockets"], ["network"]), False),  # through a fragment
            ("", library(["Runtime/Sockets"], linked=["network"]), False),       # taken by the link only
            ("", library(["Runtime/Sockets"], ["Threads::Threads"]), False),     # not an engine library
            ('#include "Runtime/Objects/Object.h"\n', library(["Runtime/Sockets"], ["network"]), True),
            ('#include "Runtime/Network/Manager.h"\n', library(["Runtime/Sockets"], ["network", "core"]), True),
        ]
        for text, sockets, fails in cases:
            with self.subTest(text=text, sockets=sockets):
                files = dict(LAYERED_FILES, **{"Runtime/Network/Manager.cpp": '#include "Runtime/Player/Player.h"\n',
                                               "Runtime/Sockets/Socket.cpp": text,
                                               "Tools/Table.inc": '#include "Runtime/Network/Manager.h"\n'})
                entries = dict(LAYERED_ENTRIES, network=library(["Runtime/Network"], ["player"]), sockets=sockets)
                code, out, _ = Fixture(files, entries).run()
                self.assertEqual(1 if fails else 0, code, out)
        # A program may link what it does not include (a test links its environment's libraries).
        entries = dict(LAYERED_ENTRIES, ObjectTests=program(["Tests/ObjectTests.cpp"], ["player"]))
        files = with_file("Tests/ObjectTests.cpp", '#include "Runtime/Objects/Object.h"\n')
        self.assertEqual(0, Fixture(files, entries).run()[0])

    def test_a_library_reaching_one_it_is_not_built_on_fails_with_the_chain(self):
        # The sound plays curves, which sit in the animation (on the player) or in a library below it.
        files = dict(LAYERED_FILES, **{"Runtime/Curves/Curve.h": '#pragma once\n#include "Runtime/Core/Log.h"\n',
                                       "Runtime/Animation/Clip.h": '#include "Runtime/Curves/Curve.h"\n'
                                                                   '#include "Runtime/Player/Player.h"\n',
                                       "Runtime/Player/Player.h": "#pragma once\n"})
        cases = [
            # (the headers Runtime/Audio/Source.cpp includes, its library's dependencies, expected faults)
            (["Animation/Clip.h"], ["animation"],
             ["audio reaches animation, which it is not built on: audio -> animation",
              "audio reaches player, which it is not built on: audio -> animation -> player"]),
            (["Curves/Curve.h", "Player/Player.h"], ["curves", "player"],
             ["audio reaches player, which it is not built on: audio -> player"]),
            (["Curves/Curve.h", "Objects/Object.h"], ["curves", "objects"], []),
        ]
        for headers, deps, expected in cases:
            with self.subTest(deps=deps):
                source = "".join('#include "Runtime/%s"\n' % h for h in headers)
                audio = dict(library(["Runtime/Audio"], deps), not_on=["animation", "player"])
                entries = dict(LAYERED_ENTRIES, curves=library(["Runtime/Curves"], ["core"]),
                               animation=library(["Runtime/Animation"], ["curves", "player"]), audio=audio)
                code, out, _ = Fixture(dict(files, **{"Runtime/Audio/Source.cpp": source}), entries).run()
                if expected:
                    self.assertEqual(expected + ["CheckLayers: %d layer fault(s)" % len(expected)], out)
                else:
                    self.assertEqual(0, code, out)

    def test_an_unusable_map_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            for text in ["{", '{"entries": []}', '{"entries": {"a": {"dirs": "Runtime"}}}']:
                with self.subTest(text=text):
                    path = os.path.join(folder, "map.json")
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                    result = subprocess.run([sys.executable, CHECKER, path], capture_output=True, text=True)
                    self.assertEqual(2, result.returncode, result.stdout)
            missing = subprocess.run([sys.executable, CHECKER, os.path.join(folder, "none.json")],
                                     capture_output=True, text=True)
            self.assertEqual(2, missing.returncode)


if __name__ == "__main__":
    unittest.main()
