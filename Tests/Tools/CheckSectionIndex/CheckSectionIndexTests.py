#!/usr/bin/python3
"""The index check on planted files: a long file without an index fails, one whose index and section
comments agree passes, and an index entry without its section, a section the index does not list, a
section out of the index's order or an empty index fail; short files and files outside the source
folders are not held to it."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "..",
                                                                  "Tools", "CheckSectionIndex.py")
FILLER = "int x;\n" * 600


def cpp(index, sections):
    """A file of more than 1,000 lines: the index lines, then each section comment over filler code, and
    more filler at the end."""
    text = "#include \"Runtime/Core/Long.h\"\n\n" + "".join("%s\n" % line for line in index) + "\n"
    for name in sections:
        text += "// ---- %s\n\n%s" % (name, FILLER)
    return text + FILLER


INDEX = ["// Sections:", "//   Loading", "//   Drawing."]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        result = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return result.returncode, result.stdout.splitlines()


class CheckSectionIndexTests(unittest.TestCase):
    def test_a_planted_long_file_without_an_index_fails(self):
        code, out = run({"Runtime/Core/Long.cpp": cpp([], ["Loading", "Drawing"])})
        self.assertEqual(1, code, out)
        self.assertEqual(['Runtime/Core/Long.cpp: 1807 lines, but no index of its sections '
                          '(a "Sections:" comment in its first 80 lines)', "CheckSectionIndex: 1 fault(s)"], out)

    def test_a_long_file_with_its_index_passes(self):
        python = "\"\"\"A tool.\"\"\"\n# Sections:\n#   Reading\n\n# ---- Reading.\n" + "x = 1\n" * 1200
        code, out = run({"Runtime/Core/Long.cpp": cpp(INDEX, ["Loading", "Drawing"]),
                         "Tools/Tool/tool.py": python,
                         "Tests/Runtime/Core/Short.cpp": "int y;\n" * 900,
                         "docs/long.md": "text\n" * 2000,
                         "Runtime/Core/table.txt": "1\n" * 2000})
        self.assertEqual(0, code, out)

    def test_faults_of_an_index(self):
        # (index lines, section comments, the fault expected)
        cases = [
            (INDEX, ["Loading"], 'Runtime/Core/Long.cpp:3: the index lists "Drawing", which no section comment starts'),
            (INDEX, ["Loading", "Drawing", "Saving"], 'Runtime/Core/Long.cpp:1211: section "Saving" is not in the index'),
            (INDEX, ["Drawing", "Loading"], 'Runtime/Core/Long.cpp:3: "Drawing" comes before the section above it in the index'),
            (["// Sections:"], ["Loading", "Drawing"], "Runtime/Core/Long.cpp:3: the index lists no section"),
            (["// Sections:", "# Loading", "# Drawing"], ["Loading", "Drawing"], "Runtime/Core/Long.cpp:3: the index lists no section"),
        ]
        for index, sections, fault in cases:
            with self.subTest(fault=fault):
                code, out = run({"Runtime/Core/Long.cpp": cpp(index, sections)})
                self.assertEqual(1, code, out)
                self.assertIn(fault, out)

    def test_a_rule_of_dashes_over_a_title_starts_a_section_too(self):
        text = cpp(INDEX, ["Loading"]).replace("// ---- Loading\n", "// " + "-" * 60 + "\n// Loading: files are read whole.\n")
        text += "// " + "-" * 60 + "\n// Drawing. Every frame.\n"
        code, out = run({"Runtime/Core/Long.cpp": text})
        self.assertEqual(0, code, out)
        code, out = run({"Runtime/Core/Long.cpp": text.replace("// Drawing. Every frame.", "// Painting")})
        self.assertEqual(1, code, out)
        self.assertIn('Runtime/Core/Long.cpp:1211: section "Painting" is not in the index', out)

    def test_an_index_beyond_the_opening_lines_does_not_count(self):
        late = "int z;\n" * 100 + cpp(INDEX, ["Loading", "Drawing"])
        code, out = run({"Managed/NerinEngine/Long.cs": late})
        self.assertEqual(1, code, out)
        self.assertIn("no index of its sections", out[0])


if __name__ == "__main__":
    unittest.main()
