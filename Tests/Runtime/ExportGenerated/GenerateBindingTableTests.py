#!/usr/bin/env python3
"""The binding-table generator: native names from managed names, entry order, and rejected manifests."""
import os
import subprocess
import sys
import tempfile
import unittest

GENERATOR = sys.argv.pop(1) if len(sys.argv) > 1 else "GenerateBindingTable.py"


def run(manifest_text, source_text=None):
    with tempfile.TemporaryDirectory() as folder:
        manifest = os.path.join(folder, "Sample.bindings")
        output = os.path.join(folder, "Sample.bindings.h")
        with open(manifest, "w", encoding="utf-8") as f:
            f.write(manifest_text)
        command = [sys.executable, GENERATOR, manifest, output]
        if source_text is not None:
            # One source text, or the texts of the binding file's own source and of its parts.
            texts = [source_text] if isinstance(source_text, str) else source_text
            for index, text in enumerate(texts):
                source = os.path.join(folder, "Sample.cpp" if index == 0 else "SamplePart%d.cpp" % index)
                with open(source, "w", encoding="utf-8") as f:
                    f.write(text)
                command.append(source)
        result = subprocess.run(command, capture_output=True, text=True)
        text = ""
        if os.path.exists(output):
            with open(output, encoding="utf-8") as f:
                text = f.read()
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
            '("NerinEngine.Transform::INTERNAL_get_position", Transform_CUSTOM_INTERNAL_get_position, true, false)',
            '("NerinEngine.Camera::get_fieldOfView", Camera_Get_Custom_PropFieldOfView, false, false)',
            '("NerinEngine.Camera::set_fieldOfView", Camera_Set_Custom_PropFieldOfView, false, false)',
            '("NerinEngine.WWW::.ctor", WWW_CUSTOM_WWW, false, false)',
            '("NerinEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose", GcLeaderboard_CUSTOM_Dispose, false, false)',
        ]
        positions = [text.find(c) for c in cases]
        self.assertNotIn(-1, positions, text)
        self.assertEqual(sorted(positions), positions)  # manifest order is kept
        self.assertIn("#define NERIN_BINDING_ENTRIES_Sample(X)", text)
        self.assertIn("kSampleBindingCount = 5", text)

    # Members are main-thread calls unless they or their class say "anythread", in either order with "raw".
    def test_any_thread_members_are_marked(self):
        code, text, _ = run("file Sample\n"
                            "class NerinEngine.Mathf anythread\nSin raw\nPow\n"
                            "class NerinEngine.Application\nget_dataPath anythread\nQuit\nget_isPlaying raw anythread\n"
                            "get_platform anythread raw\n")
        self.assertEqual(0, code)
        for entry in ('("NerinEngine.Mathf::Sin", Mathf_CUSTOM_Sin, true, true)',
                      '("NerinEngine.Mathf::Pow", Mathf_CUSTOM_Pow, false, true)',
                      '("NerinEngine.Application::get_dataPath", Application_Get_Custom_PropDataPath, false, true)',
                      '("NerinEngine.Application::Quit", Application_CUSTOM_Quit, false, false)',
                      '("NerinEngine.Application::get_isPlaying", Application_Get_Custom_PropIsPlaying, true, true)',
                      '("NerinEngine.Application::get_platform", Application_Get_Custom_PropPlatform, true, true)'):
            self.assertIn(entry, text)

    def test_bad_manifests_are_refused(self):
        for manifest in ("file Sample\nclass NerinEngine.A\nm\nm\n",   # a name listed twice
                         "file Sample\nmember_before_class\n",
                         "class NerinEngine.A\nm\n",                    # no file line
                         "file Sample\nclass NerinEngine.A\nm fast\n",  # unknown flag
                         "file Sample\nclass NerinEngine.A\nm raw raw\n",
                         "file Sample\nclass NerinEngine.A raw\nm\n"):
            code, text, error = run(manifest)
            self.assertNotEqual(0, code, manifest)
            self.assertEqual("", text, manifest)
            self.assertTrue(error.strip(), manifest)


    def test_raw_members_that_can_log_or_raise_are_refused(self):
        manifest = "file Sample\nclass NerinEngine.Q\nLook raw\nPlain\n"
        helper = "namespace\n{\nfloat Half(float v)\n{\n    %s\n    return v * 0.5F;\n}\n}\n"
        cases = [
            # (source, refused, the call chain named in the message)
            ("static float Q_CUSTOM_Look(float v) { return v; }\n", False, None),
            # Mentions in comments and strings are not calls.
            ("// DebugStringToFile(...)\nstatic const char* Q_CUSTOM_Look() { return \"RaiseNullException(\"; }\n", False, None),
            # An ordinary member may log.
            ("static float Q_CUSTOM_Look(float v) { return v; }\nstatic void Q_CUSTOM_Plain() { ErrorString(\"x\"); }\n",
             False, None),
            ("static void Q_CUSTOM_Look(float v) { if (v == 0) DebugStringToFile(\"zero\", 0, 0, 0, 3); }\n", True,
             "Q_CUSTOM_Look -> DebugStringToFile"),
            ("static void Q_CUSTOM_Look(void* p) { if (!p) RaiseNullException(\"(null)\"); }\n", True,
             "Q_CUSTOM_Look -> RaiseNullException"),
            # Through a function of the same source, however it is reached.
            (helper % "LogString(\"half\");" + "static float Q_CUSTOM_Look(float v) { if (v > 1) return Half(Half(v)); return v; }\n",
             True, "Q_CUSTOM_Look -> Half -> LogString"),
            ("static Vector3f Q_CUSTOM_Look(Object* o) { return ResolveBindingObjectOrRaise<Object>(o).Get(); }\n", True,
             "ResolveBindingObjectOrRaise"),
            ("static void Q_CUSTOM_Look(MonoMethod* m) { mono_runtime_invoke(m, 0, 0, 0); }\n", True, "mono_runtime_invoke"),
            # A raw member must be defined in its binding file.
            ("static float Elsewhere(float v) { return v; }\n", True, "no definition of Q_CUSTOM_Look"),
        ]
        for source, refused, named in cases:
            code, text, error = run(manifest, source)
            self.assertEqual(refused, code != 0, source + error)
            self.assertEqual(refused, text == "", source)
            if named:
                self.assertIn(named, error, source)

    def test_raw_members_of_a_part_are_checked_in_their_own_source(self):
        manifest = "file Sample\nclass NerinEngine.Q\nLook raw\n"
        main = "static float Half(float v) { return v * 0.5F; }\n"
        cases = [
            # (sources, refused, named in the message)
            ([main, "float Q_CUSTOM_Look(float v) { return v; }\n"], False, None),
            # The part's own helper logs; the clean helper of the same name in the main source does not hide it.
            ([main, "static float Half(float v) { ErrorString(\"x\"); return v; }\nfloat Q_CUSTOM_Look(float v) { return Half(v); }\n"],
             True, "SamplePart1.cpp: the raw member NerinEngine.Q::Look may log, raise or call the runtime (Q_CUSTOM_Look -> Half -> ErrorString)"),
            ([main, "static float Other(float v) { return v; }\n"], True, "no definition of Q_CUSTOM_Look"),
        ]
        for sources, refused, named in cases:
            code, text, error = run(manifest, sources)
            self.assertEqual(refused, code != 0, str(sources) + error)
            self.assertEqual(refused, text == "", str(sources))
            if named:
                self.assertIn(named, error, str(sources))

    def test_the_raw_table_lists_raw_members_in_manifest_order(self):
        with tempfile.TemporaryDirectory() as folder:
            paths = []
            for index, text in enumerate(("file A\nclass NerinEngine.A\nslow\nfast raw\n",
                                          "file B\nclass NerinEngine.B\nget_x raw # leaf\nset_x\n.ctor\n")):
                paths.append(os.path.join(folder, "M%d.bindings" % index))
                with open(paths[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            result = subprocess.run([sys.executable, GENERATOR, "--list-raw"] + paths, capture_output=True, text=True)
        self.assertEqual(0, result.returncode, result.stderr)
        self.assertEqual(["NerinEngine.A::fast", "NerinEngine.B::get_x"], result.stdout.split())

    def test_the_registrars_table_takes_the_order_then_the_name(self):
        def registrars(*manifests):
            with tempfile.TemporaryDirectory() as folder:
                paths = []
                for index, text in enumerate(manifests):
                    paths.append(os.path.join(folder, "M%d.bindings" % index))
                    with open(paths[-1], "w", encoding="utf-8") as f:
                        f.write(text)
                output = os.path.join(folder, "BindingRegistrars.h")
                result = subprocess.run([sys.executable, GENERATOR, "--registrars", output] + paths,
                                        capture_output=True, text=True)
                text = open(output, encoding="utf-8").read() if os.path.exists(output) else ""
            return result.returncode, text, result.stderr

        code, text, error = registrars("file Zeta\norder 2\n", "file Beta\n", "file Alpha\n", "file Omega\norder 10\n",
                                       "file Mu\norder 1\nclass NerinEngine.Mu\norder raw\n")
        self.assertEqual(0, code, error)
        listed = [line.strip() for line in text.splitlines() if line.strip().startswith("X(")]
        self.assertEqual(["X(Mu) \\", "X(Zeta) \\", "X(Omega) \\", "X(Alpha) \\", "X(Beta) \\"], listed)
        self.assertIn("kBindingRegistrarCount = 5", text)
        for manifests, named in ((("file A\norder 3\n", "file B\norder 3\n"), "order 3"),
                                 (("file A\n", "file A\norder 1\n"), "the file A is also named")):
            code, text, error = registrars(*manifests)
            self.assertNotEqual(0, code, manifests)
            self.assertEqual("", text, manifests)
            self.assertIn(named, error, manifests)

    # The calls every moving script and every OnGUI pass makes are leaf calls.
    def test_the_hot_calls_are_in_the_raw_table(self):
        folder = os.path.dirname(os.path.abspath(GENERATOR))
        manifests = sorted(os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".bindings"))
        result = subprocess.run([sys.executable, GENERATOR, "--list-raw"] + manifests, capture_output=True, text=True)
        self.assertEqual(0, result.returncode, result.stderr)
        raw = set(result.stdout.split())
        hot = ["NerinEngine.Component::InternalGetTransform", "NerinEngine.Transform::INTERNAL_get_position",
               "NerinEngine.Transform::INTERNAL_set_position", "NerinEngine.GUI::INTERNAL_get_color",
               "NerinEngine.GUI::INTERNAL_set_color", "NerinEngine.GUI::get_changed", "NerinEngine.GUI::get_enabled",
               "NerinEngine.GUIUtility::GetControlID", "NerinEngine.GUIUtility::Internal_GetHotControl",
               "NerinEngine.GUIUtility::get_keyboardControl", "NerinEngine.Event::get_type",
               "NerinEngine.Event::GetTypeForControl", "NerinEngine.Event::Internal_GetMousePosition",
               "NerinEngine.Event::get_button", "NerinEngine.Event::get_keyCode", "NerinEngine.Event::Use"]
        for name in hot:
            self.assertIn(name, raw)


if __name__ == "__main__":
    unittest.main()
