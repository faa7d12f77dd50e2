#!/usr/bin/env python3
"""The binding-table generator: native names from managed names, entry order, and rejected manifests."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else "GenerateBindingTable.py"


def run(manifest_text):
    with tempfile.TemporaryDirectory() as folder:
        manifest = os.path.join(folder, "Sample.bindings")
        output = os.path.join(folder, "Sample.bindings.h")
        with open(manifest, "w", encoding="utf-8") as f:
            f.write(manifest_text)
        result = subprocess.run([sys.executable, GENERATOR, manifest, output], capture_output=True, text=True)
        text = open(output, encoding="utf-8").read() if os.path.exists(output) else ""
        return result.returncode, text, result.stderr


class GenerateBindingTableTests(unittest.TestCase):
    def test_native_names_follow_the_member_kind(self):
        code, text, _ = run("file Sample\n"
                            "class NerinEngine.Transform\nINTERNAL_get_position raw\n"
                            "class NerinEngine.Camera\nget_fieldOfView\nset_fieldOfView\n"
                            "class NerinEngine.WWW\n.ctor\n"
                            "class NerinEngine.SocialPlatforms.GameCenter.GcLeaderboard\nDispose # trailing comment\n")
        self.assertEqual(0, code)
        cases = [
            '("NerinEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position, true)',
            '("NerinEngine.Camera::get_fieldOfView", Camera_Get_Custom_PropFieldOfView, false)',
            '("NerinEngine.Camera::set_fieldOfView", Camera_Set_Custom_PropFieldOfView, false)',
            '("NerinEngine.WWW::.ctor", WWW_CUSTOM_WWW, false)',
            '("NerinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", GcLeaderboard_CUSTOM_Dispose, false)',
        ]
        positions = [text.find(c) for c in cases]
        self.assertNotIn(-1, positions, text)
        self.assertEqual(sorted(positions), positions)  # manifest order is kept
        self.assertIn("#define NERIN_BINDING_ENTRIES_Sample(X)", text)
        self.assertIn("kSampleBindingCount = 5", text)

    def test_bad_manifests_are_refused(self):
        for manifest in ("file Sample\nclass NerinEngine.A\nm\nm\n",   # a name listed twice
                         "file Sample\nmember_before_class\n",
                         "class NerinEngine.A\nm\n",                    # no file line
                         "file Sample\nclass NerinEngine.A\nm fast\n"):  # unknown flag
            code, text, error = run(manifest)
            self.assertNotEqual(0, code, manifest)
            self.assertEqual("", text, manifest)
            self.assertTrue(error.strip(), manifest)


if __name__ == "__main__":
    unittest.main()
