#!/usr/bin/python3
"""The module tables the build writes (cmake/NerinModules.cmake), on a small project configured in a
temporary folder: dependency order with ties broken by library name, an order stated with MODULE_AFTER
though no dependency gives it, and the configuration errors of an unusable statement."""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..")
CMAKE = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake"

PROJECT = """cmake_minimum_required(VERSION 3.25)
project(ModuleOrder LANGUAGES CXX)
include(@ROOT@/cmake/Nerin.cmake)
include(@ROOT@/cmake/NerinModules.cmake)
@LIBRARIES@
add_executable(Program main.cpp)
target_link_libraries(Program PRIVATE nerin_b nerin_c)
nerin_program_module_table(Program)
nerin_write_module_tables()
"""


def configure(libraries):
    """Configures the project with these nerin_add_library lines; (exit status, module rows, output)."""
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source")
        for name in ("a", "b", "c", "plain"):
            os.makedirs(os.path.join(source, name))
            with open(os.path.join(source, name, "%s.cpp" % name), "w") as f:
                f.write("\n")
        with open(os.path.join(source, "main.cpp"), "w") as f:
            f.write("int main() { return 0; }\n")
        text = PROJECT.replace("@ROOT@", os.path.abspath(SOURCE_ROOT)).replace("@LIBRARIES@", "\n".join(libraries))
        with open(os.path.join(source, "CMakeLists.txt"), "w") as f:
            f.write(text)
        build = os.path.join(folder, "build")
        result = subprocess.run([CMAKE, "-S", source, "-B", build, "-G", "Ninja", "-DNERIN_LINKER=default"],
                                capture_output=True, text=True)
        rows = []
        table = os.path.join(build, "ModuleTables", "Program.cpp")
        if os.path.exists(table):
            with open(table) as f:
                rows = [line.strip().rstrip(",").lstrip("&") for line in f if line.strip().startswith("&k")]
        return result.returncode, rows, result.stdout + result.stderr


A = "nerin_add_library(nerin_a DIRS a MODULE kAModule %s)"
B = "nerin_add_library(nerin_b DIRS b MODULE kBModule %s)"
C = "nerin_add_library(nerin_c DIRS c MODULE kCModule PUBLIC_DEPS nerin_a %s)"
PLAIN = "nerin_add_library(nerin_plain DIRS plain)"


class ModuleOrderTests(unittest.TestCase):
    def test_orders(self):
        cases = [
            # (MODULE_AFTER of a, b and c, expected table)
            (("", "", ""), ["kAModule", "kBModule", "kCModule"]),              # by name among the ready
            (("MODULE_AFTER nerin_b", "", ""), ["kBModule", "kAModule", "kCModule"]),
            (("", "MODULE_AFTER nerin_c", ""), ["kAModule", "kCModule", "kBModule"]),  # after c, so after a too
            (("", "", "MODULE_AFTER nerin_a"), ["kAModule", "kBModule", "kCModule"]),  # what the dependency gives
        ]
        for after, expected in cases:
            with self.subTest(after=after):
                code, rows, output = configure([A % after[0], B % after[1], C % after[2], PLAIN])
                self.assertEqual(0, code, output)
                self.assertEqual(expected, rows)

    def test_unusable_statements_stop_the_configuration(self):
        cases = [
            ([A % "MODULE_AFTER nerin_plain", B % "", C % "", PLAIN], "MODULE_AFTER nerin_plain is not a library with engine modules"),
            ([A % "MODULE_AFTER nerin_c", B % "", C % "", PLAIN], "depend on each other in a cycle"),
            ([A % "", B % "", C % "", "nerin_add_library(nerin_plain DIRS plain MODULE_AFTER nerin_a)"],
             "MODULE_AFTER without a MODULE"),
        ]
        for libraries, message in cases:
            with self.subTest(message=message):
                code, _, output = configure(libraries)
                self.assertNotEqual(0, code)
                self.assertIn(message, " ".join(output.split()))


if __name__ == "__main__":
    unittest.main()
