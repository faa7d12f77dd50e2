#!/usr/bin/python3
"""The fault-run tool on a toy repository: a library in Toy/, a test program in its mirror Tests/Toy whose
newest check is not committed yet, and one in Tests/Other that only links the library. Its faults: one
the uncommitted check catches, one equivalent to the code, a dropped loop step that hangs, one that does
not compile, and one only the linking program catches. The working tree is never changed."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                              "Tools", "fault_run.py")

CMAKE = r"""cmake_minimum_required(VERSION 3.20)
project(Toy C)
enable_testing()
add_library(toy STATIC Toy/Toy.c)
add_executable(ToyTests Tests/Toy/ToyTests.c)
target_link_libraries(ToyTests toy)
add_executable(OtherTests Tests/Other/OtherTests.c)
target_link_libraries(OtherTests toy)
foreach(p ToyTests OtherTests)
  add_test(NAME ${p}Checks COMMAND ${p})
  set_tests_properties(${p}Checks PROPERTIES LABELS ${p} TIMEOUT 60)
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/TestLists/programs.txt "ToyTests\nOtherTests\n")
file(WRITE ${CMAKE_BINARY_DIR}/NerinLayers.json [[{"entries": {
  "toy": {"kind": "library", "dirs": ["Toy"], "files": [], "deps": []},
  "ToyTests": {"kind": "program", "dirs": [], "files": ["Tests/Toy/ToyTests.c"], "deps": ["toy"]},
  "OtherTests": {"kind": "program", "dirs": [], "files": ["Tests/Other/OtherTests.c"], "deps": ["toy"]}}}]])
"""

TOY = """int ToyClamp(int v, int hi)
{
    if (v > hi)
        return hi;
    return v;
}

int ToySum(int n)
{
    volatile int s = 0; /* a dropped step hangs however the loop is compiled */
    for (int i = 0; i < n; ++i)
        s += i;
    return s;
}

int ToyTwice(int v)
{
    return v * 2;
}
"""

TESTS = """int ToyClamp(int v, int hi);
int ToySum(int n);
int main(void)
{
    if (ToyClamp(5, 3) != 3 || ToyClamp(2, 3) != 2 || ToyClamp(3, 3) != 3)
        return 1;
    return %s;
}
"""

OTHER = """int ToyTwice(int v);
int main(void) { return ToyTwice(4) == 8 ? 0 : 1; }
"""

FAULTS = """# the toy's faults
Toy/Toy.c: v > hi => v >= hi
Toy/Toy.c:11: i < n => i <= n
Toy/Toy.c:11: ++i =>
Toy/Toy.c: return v * 2; => return v * ;
Toy/Toy.c:18 => return v * 3;
"""


def git(root, *args):
    subprocess.run(["git", "-C", root, "-c", "user.name=toy", "-c", "user.email=toy@localhost"] + list(args),
                   check=True, capture_output=True)


class FaultRunTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.repo = os.path.join(cls.folder.name, "repo")
        files = {"CMakeLists.txt": CMAKE, "Toy/Toy.c": TOY, "Tests/Toy/ToyTests.c": TESTS % "0",
                 "Tests/Other/OtherTests.c": OTHER, ".gitignore": "/build/\n"}
        for path, text in files.items():
            full = os.path.join(cls.repo, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        git(cls.repo, "init", "-q")
        git(cls.repo, "add", "-A")
        git(cls.repo, "commit", "-q", "-m", "toy")
        # The sum's check exists only in the working tree, as a change checking its own new test would.
        with open(os.path.join(cls.repo, "Tests/Toy/ToyTests.c"), "w") as f:
            f.write(TESTS % "ToySum(4) == 6 ? 0 : 1")
        cls.faults = os.path.join(cls.folder.name, "faults.txt")
        with open(cls.faults, "w") as f:
            f.write(FAULTS)
        cls.work = os.path.join(cls.folder.name, "work")
        cls.default = cls.fault_run(cls.faults, "--json", os.path.join(cls.folder.name, "default.json"))
        cls.linking = cls.fault_run(cls.faults, "--all-linking", "--programs-only", "--json",
                                    os.path.join(cls.folder.name, "linking.json"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    @classmethod
    def fault_run(cls, faults, *extra):
        return subprocess.run([sys.executable, TOOL, faults, "--repo", cls.repo, "--work", cls.work,
                               "--build", "release", "-j", "2", "--min-timeout", "2", "--timeout-factor", "2"]
                              + list(extra), capture_output=True, text=True, timeout=240)

    def results(self, name):
        with open(os.path.join(self.folder.name, name)) as f:
            return [r["result"] for r in json.load(f)["results"]]

    def test_each_fault_is_caught_survives_times_out_or_does_not_build(self):
        self.assertEqual(self.default.returncode, 1, self.default.stdout + self.default.stderr)
        self.assertEqual(self.results("default.json"), ["survived", "caught", "timeout", "unbuilt", "survived"])
        self.assertIn("Toy/Toy.c: 2 caught / 2 survived (1 by time-out), 1 did not build", self.default.stdout)
        self.assertIn("-     return v * 2;\n    +     return v * 3;", self.default.stdout)  # a survivor shown as its diff
        self.assertIn("caught 2 of 4 (50 %)", self.default.stdout)

    def test_every_linking_program_runs_on_request(self):
        self.assertIn("Toy/Toy.c: OtherTests, ToyTests", self.linking.stdout)
        self.assertIn("  Toy/Toy.c: ToyTests\n", self.default.stdout)
        self.assertEqual(self.results("linking.json"), ["survived", "caught", "timeout", "unbuilt", "caught"])

    def test_the_working_tree_and_the_clone_keep_their_files(self):
        with open(os.path.join(self.repo, "Toy/Toy.c")) as f:
            self.assertEqual(f.read(), TOY)
        with open(os.path.join(self.work, "tree", "Toy/Toy.c")) as f:
            self.assertEqual(f.read(), TOY)
        status = subprocess.run(["git", "-C", self.repo, "status", "--porcelain"], capture_output=True, text=True)
        self.assertEqual(status.stdout.strip(), "M Tests/Toy/ToyTests.c")

    def test_a_stale_or_ambiguous_entry_stops_the_run_before_building(self):
        cases = [("Toy/Toy.c: v > lo => v >= lo", "occurs 0 times in Toy/Toy.c"),
                 ("Toy/Toy.c: return => return -", "occurs 4 times in Toy/Toy.c"),
                 ("Toy/Toy.c:99 => ;", "has 19 lines, not 99"),
                 ("Toy/Toy.c v > hi", "not 'path[:line]: original => replacement'"),
                 ("Toy/Missing.c: x => y", "No such file"),
                 ("@tests Toy/Toy.c: ToyTests Nothing\nToy/Toy.c: v > hi => v >= hi", "Nothing is not a test program")]
        for entry, message in cases:
            with self.subTest(entry=entry):
                path = os.path.join(self.folder.name, "bad.txt")
                with open(path, "w") as f:
                    f.write(entry + "\n")
                p = self.fault_run(path)
                self.assertEqual(p.returncode, 2, p.stdout)
                self.assertIn(message, p.stderr)


if __name__ == "__main__":
    unittest.main()
