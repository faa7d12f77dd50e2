#!/usr/bin/python3
"""The header check on small fixture trees: a header missing an include or its guard fails with its name
and the compiler's first error, the owner's flags are used and its precompiled header is not, test support
headers take the flags of the target that compiles their folder, a cached pass is redone once the
content of a file the header read changes, and with clang the precompiled standard headers hide no
missing include."""
import json
import os
import stat
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                                  "Tools", "CheckHeaders.py")
COMPILER = "/usr/bin/c++"
CLANG = "/usr/bin/clang++"

GOOD_FILES = {
    "Runtime/Core/Types.h": "#pragma once\n#include <cstdint>\nstruct Id { uint32_t value; };\n",
    # Compiles only with the library's own definition.
    "Runtime/Core/Flagged.h": "#pragma once\n#ifndef CORE_FLAG\n#error built without the library's flags\n#endif\n",
    "Runtime/Core/Types.cpp": '#include "Runtime/Core/Types.h"\n',
    "Tests/Support/Helper/Helper.h": '#pragma once\n#ifndef HELPER_FLAG\n#error not the helper\'s flags\n#endif\n',
    "Tests/Support/Helper/Helper.cpp": '#include "Tests/Support/Helper/Helper.h"\n',
    # The precompiled header would hide a missing <string>.
    "build/CMakeFiles/pch.dir/cmake_pch.hxx": "#include <string>\n",
}


class Fixture:
    """A source tree with a build folder holding its compile commands and layer map. The compiler is a
    wrapper that records each header check it runs."""

    def __init__(self, files, compiler=COMPILER, wrapper_name="cxx"):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.build = os.path.join(self.root, "build")
        self.log = os.path.join(self.root, "compiles.log")
        for path, text in files.items():
            self.write(path, text)
        wrapper = os.path.join(self.root, "bin", wrapper_name)
        os.makedirs(os.path.dirname(wrapper))
        with open(wrapper, "w", encoding="utf-8") as f:
            f.write('#!/bin/sh\necho "run $*" >> "%s"\nexec %s "$@"\n' % (self.log, compiler))
        os.chmod(wrapper, os.stat(wrapper).st_mode | stat.S_IXUSR)
        pch = os.path.join(self.build, "CMakeFiles", "pch.dir", "cmake_pch.hxx")

        def command(target, source, flags):
            return {"directory": self.build, "file": os.path.join(self.root, source),
                    "command": "%s -I%s %s -std=c++20 -Winvalid-pch -include %s -o CMakeFiles/%s.dir/%s.o -c %s"
                               % (wrapper, self.root, flags, pch, target, source, os.path.join(self.root, source))}

        # The test support target compiles its folder in a batch, as the batch build does.
        batch = "build/Batches/nerin_test_helper/batch_0.cpp"
        self.write(batch, '#include "%s/Tests/Support/Helper/Helper.cpp"\n' % self.root)
        commands = [command("nerin_core", "Runtime/Core/Types.cpp", "-DCORE_FLAG"),
                    command("nerin_test_helper", batch, "-DHELPER_FLAG")]
        self.write("build/compile_commands.json", json.dumps(commands))
        layers = {"root": self.root, "link_implementations": [],
                  "entries": {"nerin_core": {"kind": "library", "dirs": ["Runtime/Core"], "files": [], "deps": []}}}
        self.write("build/NerinLayers.json", json.dumps(layers))

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run(self, *extra):
        if os.path.exists(self.log):
            os.remove(self.log)
        result = subprocess.run([sys.executable, CHECKER, self.build, "-j", "2", *extra],
                                capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines(), result.stderr

    def runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def compiles(self):
        return len(self.runs())

    def close(self):
        self.folder.cleanup()


def with_file(path, text):
    files = dict(GOOD_FILES)
    files[path] = text
    return files


class CheckHeadersTests(unittest.TestCase):
    def fixture(self, files):
        f = Fixture(files)
        self.addCleanup(f.close)
        return f

    def test_headers_that_compile_alone_with_their_owners_flags_pass(self):
        code, out, err = self.fixture(GOOD_FILES).run()
        self.assertEqual(0, code, out + [err])
        self.assertEqual(["CheckHeaders: 3 headers compile alone"], out)

    def test_failing_headers_are_named_with_the_compilers_first_error(self):
        # (header text, what the first error says)
        cases = [
            ("#pragma once\nstd::string Name();\n", "string"),                      # missing include
            ("// no guard\nstruct Twice { int value; };\n", "redefinition"),         # missing guard
            ('#pragma once\n#include "Runtime/Core/Absent.h"\n', "Absent.h"),        # include of nothing
        ]
        for text, says in cases:
            with self.subTest(header=text):
                code, out, _ = self.fixture(with_file("Runtime/Core/Broken.h", text)).run()
                self.assertEqual(1, code, out)
                self.assertEqual(2, len(out), out)
                self.assertTrue(out[0].startswith("Runtime/Core/Broken.h: "), out)
                self.assertIn("Broken.h:2:", out[0])
                self.assertIn("error", out[0])
                self.assertIn(says, out[0])
                self.assertEqual("CheckHeaders: 1 of 4 headers do not compile alone", out[1])

    def test_an_error_inside_an_included_header_names_both(self):
        files = with_file("Runtime/Core/Uses.h", '#pragma once\n#include "Runtime/Core/Missing.h"\n')
        files["Runtime/Core/Missing.h"] = "#pragma once\nstd::string Name();\n"
        code, out, _ = self.fixture(files).run()
        self.assertEqual(1, code)
        self.assertEqual(["Runtime/Core/Missing.h", "Runtime/Core/Uses.h"], [line.split(": ")[0] for line in out[:2]])
        self.assertIn("Runtime/Core/Missing.h:2:", out[1])

    def test_a_header_of_a_folder_nothing_compiles_fails(self):
        code, out, _ = self.fixture(with_file("Runtime/Orphan/Orphan.h", "#pragma once\n")).run()
        self.assertEqual(1, code)
        self.assertIn("Runtime/Orphan/Orphan.h: no library of the build compiles a source of its folder", out)

    def test_a_passed_header_is_checked_again_once_a_file_it_read_changes(self):
        files = with_file("Runtime/Core/Uses.h", '#pragma once\n#include "Runtime/Core/Types.h"\nId Make();\n')
        f = self.fixture(files)
        self.assertEqual(0, f.run()[0])
        self.assertEqual(4, f.compiles())
        self.assertEqual(0, f.run()[0])
        self.assertEqual(0, f.compiles())
        # A new time on the same content (a checkout) is no change.
        types = os.path.join(f.root, "Runtime/Core/Types.h")
        os.utime(types, ns=(os.stat(types).st_atime_ns, os.stat(types).st_mtime_ns + 5 * 10**9))
        self.assertEqual(0, f.run()[0])
        self.assertEqual(0, f.compiles())
        # Types.h loses its include: it and Uses.h, which reads it, fail.
        f.write("Runtime/Core/Types.h", "#pragma once\nstruct Id { uint32_t value; };\n")
        code, out, _ = f.run()
        self.assertEqual(1, code)
        self.assertEqual(["Runtime/Core/Types.h", "Runtime/Core/Uses.h"], [line.split(": ")[0] for line in out[:2]])
        self.assertEqual(2, f.compiles())
        self.assertEqual(4, (f.run("--no-cache"), f.compiles())[1])

    def test_with_clang_the_precompiled_standard_headers_hide_no_missing_include(self):
        if not os.path.exists(CLANG):
            self.skipTest("no clang")
        files = dict(GOOD_FILES)
        for name in ("A", "B", "C", "D"):
            files["Runtime/Core/%s.h" % name] = ("#pragma once\n#include <string>\n#include <vector>\n"
                                                 "std::vector<std::string> %s();\n" % name)
        # <vector> through an engine header, <string> missing.
        files["Runtime/Core/Vectors.h"] = "#pragma once\n#include <vector>\nstd::vector<int> Ints();\n"
        files["Runtime/Core/NoString.h"] = '#pragma once\n#include "Runtime/Core/Vectors.h"\nstd::string Name();\n'
        f = Fixture(files, CLANG, "clang++")
        self.addCleanup(f.close)
        code, out, _ = f.run()
        self.assertEqual(1, code, out)
        self.assertEqual(2, len(out), out)
        self.assertTrue(out[0].startswith("Runtime/Core/NoString.h: "), out)
        self.assertIn("string", out[0])
        # <vector> and <string> are precompiled once and taken by the four headers that name both; the
        # others (NoString.h too) compile without them, and nothing is compiled twice.
        runs = f.runs()
        self.assertEqual(1, sum("c++-header" in r for r in runs), runs)
        self.assertEqual(4, sum("-include-pch" in r for r in runs), runs)
        self.assertEqual(9, sum("-fsyntax-only" in r for r in runs), runs)

    def test_an_unusable_build_folder_is_an_error_not_a_pass(self):
        with tempfile.TemporaryDirectory() as folder:
            result = subprocess.run([sys.executable, CHECKER, folder], capture_output=True, text=True)
            self.assertEqual(2, result.returncode, result.stdout)
            self.assertIn("NerinLayers.json", result.stderr)


if __name__ == "__main__":
    unittest.main()
