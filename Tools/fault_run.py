#!/usr/bin/python3
"""Puts faults into a copy of the tree, one at a time, and says which of them the tests catch.

    python3 Tools/fault_run.py FAULTS [--build test|release] [--all-linking] [-j N] [--keep-going]

FAULTS is a text file of one-place faults, one a line ('#' starts a comment line, blank lines are skipped):

    Runtime/Misc/FrameClock.cpp: if (elapsed < step) => if (elapsed <= step)
    Runtime/Misc/FrameClock.cpp:118: ++m_Steps; =>
    Runtime/Misc/FrameClock.cpp:240 => return 0;

The first form replaces a snippet that occurs exactly once in the file; the second, a snippet that occurs
exactly once on the given line; the third replaces the whole line (its indentation is kept). Everything
after " => " is the replacement, which may be empty (a dropped statement). "\\n" in a snippet or
replacement is a line break, "\\t" a tab and "\\\\" a backslash. Every entry is checked before the first
build, so a stale snippet fails at once.

A line "@tests path: Program..." names the test programs for a file the layer map does not place, such
as the engine's C# sources: "@tests Managed/NerinEngine/EngineCalls.cs: ScriptingTests EndToEndTests".

The faults go into a clone of the repository of its own, never into the working tree: by default
<repository>/build/fault_run/tree, laid anew at each start from the working tree's current state (its
commit, its uncommitted changes and its untracked files), with one build folder that every fault and
every later run reuses (tree/build/test, the sanitizer build CI runs, or tree/build/release). For each
fault the tool writes the changed file, lets ninja rebuild what it touches (of everything, since tests
start the player and the writer and load the engine's assembly; --programs-only builds only the test
programs that run, which is quicker where that is all they use), runs the ctest entries of the
test programs of the library that holds the file (with --all-linking, of every test program that links
it), and writes the file back. Before the first fault the same entries run on the unchanged tree: one that
fails there takes no part (it is listed). A test that runs past its time-out (--timeout-factor times its
time on the unchanged tree, plus --min-timeout seconds) is stopped with its processes and counts as a
catch, marked as a time-out. With --keep-going every entry runs for every fault; otherwise a fault's run
stops at the first failing entry. A fault that does not compile is neither caught nor survived: it is
listed with the compiler's first lines.

The test programs of a library are those with a source in the library's mirror under Tests/
(Tests/Runtime/Audio for Runtime/Audio); a file of no library (the data-folder writer's) has those in the
mirror of its own folder. Failing that, those built directly on the library. Programs are the build's
test programs (<build>/TestLists/programs.txt); libraries, files and dependencies come from the layer map
(<build>/NerinLayers.json).

Prints caught / survived for each file, and for each survivor its fault and what ran of the tests; the
complete output of every fault's tests is kept in <work>/logs. --json writes the figures as data.
Exit status 0 when every fault is caught, 1 when one survives, 2 for unusable input or a failed build.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

# The sanitizer build is configured as Tools/build_and_test.sh configures it, the release build as
# docs/building.md does, so that ccache serves both from the builds a developer already has.
BUILD_KINDS = {
    "test": ["-DCMAKE_C_COMPILER=clang", "-DCMAKE_CXX_COMPILER=clang++", "-DCMAKE_BUILD_TYPE=Debug",
             "-DNERIN_SANITIZE=address,undefined", "-DNERIN_BUILD_BENCHMARKS=ON",
             "-DNERIN_BENCHMARKS_SYNTAX_ONLY=ON", "-DNERIN_BUILD_FUZZERS=OFF", "-DNERIN_BATCH_SIZE=16"],
    "release": ["-DCMAKE_BUILD_TYPE=Release", "-DNERIN_BUILD_TESTS=ON", "-DNERIN_BUILD_BENCHMARKS=ON"],
}
TEST_ENVIRONMENT = {"ASAN_OPTIONS": "detect_leaks=0:abort_on_error=0",
                    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1"}
ENTRY = re.compile(r"^(?P<path>[^\s:]+?)(?::(?P<line>\d+))?(?::\s(?P<original>.*?)|)\s=>(?:\s(?P<replacement>.*))?$")


class Unusable(Exception):
    """Input the run cannot go on with: a bad fault entry, a missing build file, a failed build."""


@dataclass
class Fault:
    number: int
    path: str
    line: int  # 0: anywhere in the file
    original: str  # "": the whole line
    replacement: str
    where: str  # "faults.txt:12", for messages
    start: int = 0  # offset of the replaced text in the file
    end: int = 0
    line_of_change: int = 0
    result: str = ""  # caught, timeout, survived, unbuilt
    caught_by: str = ""
    detail: str = ""
    log: str = ""


def unescape(text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "nt\\":
            out.append({"n": "\n", "t": "\t", "\\": "\\"}[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def parse_faults(path):
    """The faults, and the test programs named for files with "@tests path: Program..." lines."""
    faults, named = [], {}
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            where = "%s:%d" % (path, n)
            if line.startswith("@tests "):
                target, _, programs = line[len("@tests "):].partition(":")
                if not programs.split():
                    raise Unusable("%s: not '@tests path: Program...'" % where)
                named[os.path.normpath(target.strip())] = set(programs.split())
                continue
            m = ENTRY.match(line)
            if not m:
                raise Unusable("%s: not 'path[:line]: original => replacement' nor 'path:line => replacement'"
                               % where)
            original = m.group("original")
            if original is None and not m.group("line"):
                raise Unusable("%s: a fault without a snippet names its line (path:line => replacement)" % where)
            original = unescape(original.strip()) if original is not None else ""
            if m.group("original") is not None and not original:
                raise Unusable("%s: empty snippet" % where)
            faults.append(Fault(len(faults) + 1, os.path.normpath(m.group("path")), int(m.group("line") or 0),
                                original, unescape((m.group("replacement") or "").strip()), where))
    if not faults:
        raise Unusable("%s holds no fault" % path)
    return faults, named


def locate(fault, text):
    """Sets where in `text` the fault's change goes; raises Unusable when it is not one place."""
    if fault.line:
        lines = text.split("\n")
        if fault.line > len(text.splitlines()):
            raise Unusable("%s: %s has %d lines, not %d" % (fault.where, fault.path, len(text.splitlines()),
                                                            fault.line))
        line_start = sum(len(l) + 1 for l in lines[:fault.line - 1])
        line_text = lines[fault.line - 1]
        if not fault.original:
            indent = len(line_text) - len(line_text.lstrip())
            fault.start, fault.end = line_start + indent, line_start + len(line_text)
        else:
            count = line_text.count(fault.original)
            if count != 1:
                raise Unusable("%s: %r occurs %d times on %s:%d" % (fault.where, fault.original, count,
                                                                     fault.path, fault.line))
            fault.start = line_start + line_text.index(fault.original)
            fault.end = fault.start + len(fault.original)
    else:
        count = text.count(fault.original)
        if count != 1:
            raise Unusable("%s: %r occurs %d times in %s" % (fault.where, fault.original, count, fault.path))
        fault.start = text.index(fault.original)
        fault.end = fault.start + len(fault.original)
    fault.line_of_change = text.count("\n", 0, fault.start) + 1


def applied(fault, text):
    return text[:fault.start] + fault.replacement + text[fault.end:]


def describe(fault, text):
    """The fault as a small diff of the lines it changes."""
    first = text.rfind("\n", 0, fault.start) + 1
    last = text.find("\n", fault.end)
    last = len(text) if last < 0 else last
    before = text[first:last]
    after = before[:fault.start - first] + fault.replacement + before[fault.end - first:]
    out = ["%s:%d" % (fault.path, fault.line_of_change)]
    out += ["  - " + l for l in before.split("\n")]
    out += ["  + " + l for l in after.split("\n")] if after.strip() else ["  + (dropped)"]
    return "\n".join(out)


def counted(n, word, words=None):
    return "%d %s" % (n, word if n == 1 else words or word + "s")


def run(cmd, cwd=None, check=True, capture=True, env=None):
    p = subprocess.run(cmd, cwd=cwd, env=env, text=True, stdout=subprocess.PIPE if capture else None,
                       stderr=subprocess.STDOUT if capture else None)
    if check and p.returncode != 0:
        raise Unusable("%s failed (%d)%s" % (" ".join(shlex.quote(c) for c in cmd), p.returncode,
                                             ":\n" + p.stdout[-4000:] if capture and p.stdout else ""))
    return p


# The clone -----------------------------------------------------------------------------------------------

def lay_tree(repo, tree):
    """Makes `tree` a clone holding the working tree's current state: its commit, changes and untracked
    files. Files already as wanted keep their times, so the build folder's objects stay valid."""
    head = run(["git", "-C", repo, "rev-parse", "HEAD"]).stdout.strip()
    if not os.path.isdir(os.path.join(tree, ".git")):
        os.makedirs(os.path.dirname(tree), exist_ok=True)
        run(["git", "clone", "--quiet", "--local", "--no-checkout", repo, tree])
    run(["git", "-C", tree, "fetch", "--quiet", repo, "HEAD"])
    run(["git", "-C", tree, "checkout", "--quiet", "--force", "--detach", head])
    run(["git", "-C", tree, "clean", "--quiet", "-fd"])  # ignored files (the build folder) stay
    changed = run(["git", "-C", repo, "diff", "--name-only", "-z", "--no-renames", "HEAD"]).stdout.split("\0")
    untracked = run(["git", "-C", repo, "ls-files", "--others", "--exclude-standard", "-z"]).stdout.split("\0")
    for rel in filter(None, changed + untracked):
        src, dst = os.path.join(repo, rel), os.path.join(tree, rel)
        if not os.path.lexists(src):
            if os.path.lexists(dst):
                os.remove(dst)
            continue
        if os.path.isfile(dst) and not os.path.islink(src):
            with open(src, "rb") as a, open(dst, "rb") as b:
                if a.read() == b.read():
                    continue
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.copy2(src, dst, follow_symlinks=False)
    return head


def configure(tree, build, kind, extra_args):
    if os.path.exists(os.path.join(build, "build.ninja")):
        return
    args = BUILD_KINDS[kind] + list(extra_args)
    print("fault_run: configuring %s (%s)" % (build, kind), flush=True)
    run(["cmake", "-S", tree, "-B", build, "-G", "Ninja"] + args)


def build_targets(build, targets, jobs, quiet=True):
    return run(["ninja", "-C", build, "-j", str(jobs)] + sorted(targets), check=False, capture=quiet)


# Which test programs -------------------------------------------------------------------------------------

class Layers:
    def __init__(self, build):
        try:
            with open(os.path.join(build, "NerinLayers.json"), encoding="utf-8") as f:
                self.entries = json.load(f)["entries"]
            with open(os.path.join(build, "TestLists", "programs.txt"), encoding="utf-8") as f:
                self.programs = {l.strip() for l in f if l.strip()}
        except (OSError, ValueError, KeyError) as e:
            raise Unusable("the build folder's layer map or test program list: %s" % e)
        with open(os.path.join(build, "NerinLayers.json"), encoding="utf-8") as f:
            implementations = json.load(f).get("link_implementations", [])
        self.links = {name: set(e.get("deps", [])) for name, e in self.entries.items()}
        self.library_folders = {os.path.normpath(d) for e in self.entries.values() if e.get("kind") == "library"
                                for d in e.get("dirs", [])}
        for a, b in implementations:
            self.links.setdefault(a, set()).add(b)

    def owners(self, path):
        """The library owning the file's folder, else every entry listing the file; and the folders whose
        mirrors under Tests/ hold their tests."""
        folder = os.path.dirname(path)
        for name, e in self.entries.items():
            if e.get("kind") == "library" and folder in [os.path.normpath(d) for d in e.get("dirs", [])]:
                return [name], [os.path.normpath(d) for d in e["dirs"]]
        listed = [name for name, e in self.entries.items() if path in e.get("files", [])]
        return listed, [folder]

    def in_mirror(self, test_file, folders):
        """Whether a test source lies in the mirror of `folders`: below Tests/<folder>, and not in the
        mirror of a library of a folder between them (Tests/Runtime/Animation/Component mirrors the
        animation library's Runtime/Animation, Tests/Runtime/Camera/RenderLayers a library of its own)."""
        if not test_file.startswith("Tests/"):
            return False
        d = os.path.dirname(test_file)[len("Tests/"):]
        while d:
            if d in folders:
                return True
            if d in self.library_folders:
                return False
            d = os.path.dirname(d)
        return False

    def linking(self, name):
        """Every entry whose link takes `name` in, directly or not."""
        found, changed = {name}, True
        while changed:
            changed = False
            for entry, deps in self.links.items():
                if entry not in found and deps & found:
                    found.add(entry)
                    changed = True
        return found

    def test_programs(self, path, all_linking):
        owners, folders = self.owners(path)
        files = {p: self.entries.get(p, {}).get("files", []) for p in self.programs}
        chosen = {p for p, fs in files.items() if path in fs or os.path.dirname(path).startswith("Tests/")
                  and any(os.path.dirname(f) == os.path.dirname(path) for f in fs)}
        chosen |= {p for p, fs in files.items() if any(self.in_mirror(f, folders) for f in fs)}
        if not chosen:
            chosen = {p for p in self.programs if self.links.get(p, set()) & set(owners)}
        if all_linking:
            for o in owners:
                chosen |= self.linking(o) & self.programs
        if not chosen:
            raise Unusable("no test program tests %s (owned by %s): name them with '@tests %s: Program...'"
                       % (path, ", ".join(owners) or "nothing", path))
        return chosen


# Running the tests ---------------------------------------------------------------------------------------

@dataclass
class Entry:
    name: str
    command: list
    cwd: str
    env: dict
    timeout: float  # the entry's own ctest time-out
    baseline: float = 0.0
    catches: int = 0


def ctest_entries(build, programs):
    labels = "^(%s)$" % "|".join(re.escape(p) for p in sorted(programs))
    out = run(["ctest", "--test-dir", build, "--show-only=json-v1", "-L", labels]).stdout
    entries = []
    for t in json.loads(out).get("tests", []):
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        if props.get("DISABLED"):
            continue
        if "command" not in t:
            raise Unusable("ctest entry %s has no command (its program was not built)" % t["name"])
        env = dict(os.environ)
        env.update(TEST_ENVIRONMENT)
        for kv in props.get("ENVIRONMENT", []):
            k, _, v = kv.partition("=")
            env[k] = v
        entries.append(Entry(t["name"], t["command"], props.get("WORKING_DIRECTORY", build), env,
                             float(props.get("TIMEOUT", 1500))))
    if not entries:
        raise Unusable("the programs %s have no ctest entries" % ", ".join(sorted(programs)))
    return entries


def stop(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


def run_entries(entries, jobs, timeouts, stop_at_failure, log_dir):
    """Runs the entries, `jobs` at a time. Returns {name: (status, seconds, output file)} with status
    passed, failed or timeout; entries not started after a failure (when stopping) are left out."""
    pending, running, results = list(entries), [], {}
    try:
        while pending or running:
            while pending and len(running) < jobs and not (stop_at_failure and any(
                    r[0] != "passed" for r in results.values())):
                e = pending.pop(0)
                out_path = os.path.join(log_dir, re.sub(r"[^A-Za-z0-9_.-]", "_", e.name) + ".out")
                out = open(out_path, "w", encoding="utf-8", errors="replace")
                proc = subprocess.Popen(e.command, cwd=e.cwd, env=e.env, stdout=out, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)
                running.append((e, proc, out, out_path, time.monotonic()))
            if stop_at_failure and any(r[0] != "passed" for r in results.values()):
                pending = []
                for e, proc, out, out_path, started in running:
                    stop(proc)
                    out.close()
                running = []
                break
            time.sleep(0.02)
            still = []
            for e, proc, out, out_path, started in running:
                took = time.monotonic() - started
                if proc.poll() is not None:
                    out.close()
                    stop(proc)  # what it started and left behind
                    results[e.name] = ("passed" if proc.returncode == 0 else "failed", took, out_path)
                elif took > timeouts[e.name]:
                    stop(proc)
                    out.close()
                    results[e.name] = ("timeout", took, out_path)
                else:
                    still.append((e, proc, out, out_path, started))
            running = still
    finally:
        for e, proc, out, out_path, started in running:
            stop(proc)
            out.close()
    return results


def gtest_summary(path):
    """The closing lines Google Test prints (how many ran and passed), or the output's last line."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
    except OSError:
        return ""
    keep = [l.strip() for l in lines if l.startswith("[==========]") and "ran" in l or l.startswith("[  PASSED  ]")
            or l.startswith("[  SKIPPED ]") and "test" in l]
    return "; ".join(keep) if keep else (lines[-1].strip() if lines else "(no output)")


def tail(path, count):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()[-count:]
    except OSError:
        return []


# The run -------------------------------------------------------------------------------------------------

def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("faults", help="the file of faults")
    ap.add_argument("--repo", default=None, help="the repository whose working tree is copied (default: the "
                                                 "one holding the current folder)")
    ap.add_argument("--work", default=None, help="the folder of the clone and its logs "
                                                 "(default: <repository>/build/fault_run)")
    ap.add_argument("--build", choices=sorted(BUILD_KINDS), default="test",
                    help="test: the sanitizer build CI runs (default); release: gcc, optimised")
    ap.add_argument("--cmake-arg", action="append", default=[], help="one more argument to the first configure")
    ap.add_argument("--programs-only", action="store_true",
                    help="build only the test programs that run, not what they start (the player, the writer, "
                         "the engine's assembly)")
    ap.add_argument("--all-linking", action="store_true", help="run every test program that links the library")
    ap.add_argument("-j", "--jobs", type=int, default=4, help="build jobs and tests at once (default 4)")
    ap.add_argument("--keep-going", action="store_true", help="run every entry for every fault")
    ap.add_argument("--timeout-factor", type=float, default=4.0)
    ap.add_argument("--min-timeout", type=float, default=20.0, help="seconds added to every time-out")
    ap.add_argument("--only", action="append", default=[], help="only the faults in this file (repeatable)")
    ap.add_argument("--entries", help="only the ctest entries whose names match this regular expression "
                                      "(the suites of a large program that test the file)")
    ap.add_argument("--dry-run", action="store_true", help="check the faults and show the programs, run nothing")
    ap.add_argument("--output-lines", type=int, default=15, help="lines of output shown per survivor and test")
    ap.add_argument("--json", help="write the results to this file")
    args = ap.parse_args(argv)
    try:
        return fault_run(args)
    except Unusable as e:
        print("fault_run: %s" % e, file=sys.stderr)
        return 2


def fault_run(args):
    faults, named = parse_faults(args.faults)
    if args.only:
        only = {os.path.normpath(p) for p in args.only}
        faults = [f for f in faults if f.path in only]
        if not faults:
            raise Unusable("no fault in %s" % ", ".join(sorted(only)))
    repo = os.path.realpath(args.repo or run(["git", "rev-parse", "--show-toplevel"]).stdout.strip())
    work = os.path.realpath(args.work or os.path.join(repo, "build", "fault_run"))
    if work == repo or not os.path.relpath(repo, work).startswith(".."):
        raise Unusable("the work folder %s would hold the working tree" % work)
    tree = os.path.join(work, "tree")
    build = os.path.join(tree, "build", args.build)
    try:
        os.nice(10)
    except OSError:
        pass

    # Every fault is checked against the working tree's files before anything is built.
    originals = {}
    for f in faults:
        if f.path not in originals:
            full = os.path.join(repo, f.path)
            if os.path.isabs(f.path) or f.path.startswith(".."):
                raise Unusable("%s: %s is not a path inside the repository" % (f.where, f.path))
            try:
                with open(full, encoding="utf-8", newline="") as fh:
                    originals[f.path] = fh.read()
            except OSError as e:
                raise Unusable("%s: %s" % (f.where, e))
        locate(f, originals[f.path])

    head = lay_tree(repo, tree)
    configure(tree, build, args.build, args.cmake_arg)
    started = time.monotonic()
    files = list(dict.fromkeys(f.path for f in faults))
    if not os.path.exists(os.path.join(build, "TestLists", "programs.txt")) or \
            not os.path.exists(os.path.join(build, "NerinLayers.json")):
        run(["cmake", build])
    layers = Layers(build)
    programs = {p: named.get(p) or layers.test_programs(p, args.all_linking) for p in files}
    for p, chosen in programs.items():
        if chosen - layers.programs:
            raise Unusable("@tests %s: %s is not a test program" % (p, ", ".join(sorted(chosen - layers.programs))))

    print("fault_run: %s in %s, the %s build of %s%s (clone %s)"
          % (counted(len(faults), "fault"), counted(len(files), "file"), args.build, head[:10],
             " with uncommitted changes" if run(["git", "-C", repo, "status", "--porcelain"]).stdout.strip()
             else "", tree), flush=True)
    for p in files:
        print("  %s: %s" % (p, ", ".join(sorted(programs[p]))))
    if args.dry_run:
        for f in faults:
            print(describe(f, originals[f.path]))
        return 0

    log_root = os.path.join(work, "logs")
    shutil.rmtree(log_root, ignore_errors=True)
    os.makedirs(log_root)
    # Everything by default: a test may start the player or the writer, or load the engine's assembly,
    # none of which its program is built from; ninja still rebuilds only what a fault touches.
    targets_of = {p: set(programs[p]) if args.programs_only else {"all"} for p in files}
    every_target = set().union(*targets_of.values())
    print("fault_run: building %s" % (counted(len(every_target), "test program") if args.programs_only
                                      else "everything"), flush=True)
    if build_targets(build, every_target, args.jobs, quiet=False).returncode != 0:
        raise Unusable("the unchanged tree does not build")

    # The entries on the unchanged tree: their times set the time-outs, and one failing here takes no part.
    entries_of, unusable = {}, {}
    for p in files:
        entries = ctest_entries(build, programs[p])
        if args.entries:
            entries = [e for e in entries if re.search(args.entries, e.name)]
            if not entries:
                raise Unusable("no ctest entry of %s matches %s" % (", ".join(sorted(programs[p])), args.entries))
        key = tuple(sorted(programs[p]))
        if key not in entries_of:
            base_dir = os.path.join(log_root, "unchanged", str(len(entries_of)))
            os.makedirs(base_dir)
            results = run_entries(entries, args.jobs, {e.name: e.timeout for e in entries}, False, base_dir)
            good = []
            for e in entries:
                status, took, out = results[e.name]
                if status == "passed":
                    e.baseline = took
                    good.append(e)
                else:
                    unusable[e.name] = "%s on the unchanged tree (%s)" % (status, out)
            entries_of[key] = good
        print("fault_run: %s: %s, %.0f s unfaulted" % (p, counted(len(entries_of[key]), "entry", "entries"),
                                                                 sum(e.baseline for e in entries_of[key])),
              flush=True)
    for name, why in sorted(unusable.items()):
        print("fault_run: entry %s takes no part: %s" % (name, why))

    for f in faults:
        entries = entries_of[tuple(sorted(programs[f.path]))]
        full = os.path.join(tree, f.path)
        with open(full, encoding="utf-8", newline="") as fh:
            text = fh.read()
        if text != originals[f.path]:
            raise Unusable("%s differs in the clone from the working tree" % f.path)
        f.log = os.path.join(log_root, "fault-%03d" % f.number)
        os.makedirs(f.log)
        print("fault %d/%d %s:%d ... " % (f.number, len(faults), f.path, f.line_of_change), end="", flush=True)
        t0 = time.monotonic()
        try:
            with open(full, "w", encoding="utf-8", newline="") as fh:
                fh.write(applied(f, text))
            b = build_targets(build, targets_of[f.path], args.jobs)
            if b.returncode != 0:
                f.result = "unbuilt"
                errors = [l for l in b.stdout.splitlines() if "error" in l]
                f.detail = "\n".join((errors or b.stdout.splitlines())[:5])
                with open(os.path.join(f.log, "build.out"), "w", encoding="utf-8") as fh:
                    fh.write(b.stdout)
            else:
                # Those that caught faults before run first, then the quick ones.
                order = sorted(entries, key=lambda e: (-e.catches, e.baseline))
                timeouts = {e.name: min(e.timeout, args.min_timeout + args.timeout_factor * e.baseline)
                            for e in order}
                results = run_entries(order, args.jobs, timeouts, not args.keep_going, f.log)
                failed = [n for n, r in results.items() if r[0] != "passed"]
                if failed:
                    first = min(failed, key=lambda n: (results[n][0] == "timeout", n))
                    f.result = "timeout" if results[first][0] == "timeout" else "caught"
                    f.caught_by = ", ".join(sorted(failed))
                    for e in entries:
                        if e.name in failed:
                            e.catches += 1
                    if f.result == "timeout":
                        f.detail = "stopped after %.0f s (%.0f s unfaulted)" % (
                            results[first][1], next(e.baseline for e in entries if e.name == first))
                else:
                    f.result = "survived"
                    f.detail = "\n".join("    %s (%.1f s): %s" % (n, results[n][1], gtest_summary(results[n][2]))
                                         for n in sorted(results))
        finally:
            with open(full, "w", encoding="utf-8", newline="") as fh:
                fh.write(text)
        print({"caught": "caught by " + f.caught_by, "timeout": "caught, time-out in " + f.caught_by,
               "survived": "SURVIVED", "unbuilt": "does not build"}[f.result]
              + " (%.0f s)" % (time.monotonic() - t0), flush=True)

    return report(faults, originals, programs, args, time.monotonic() - started)


def report(faults, originals, programs, args, seconds):
    print("\nfault_run: results (%s build%s)" % (args.build, ", every linking program" if args.all_linking else ""))
    total_caught = total = 0
    per_file = []
    for path in dict.fromkeys(f.path for f in faults):
        mine = [f for f in faults if f.path == path]
        caught = [f for f in mine if f.result in ("caught", "timeout")]
        survived = [f for f in mine if f.result == "survived"]
        unbuilt = [f for f in mine if f.result == "unbuilt"]
        total_caught += len(caught)
        total += len(caught) + len(survived)
        timeouts = sum(1 for f in caught if f.result == "timeout")
        print("%s: %d caught / %d survived%s%s" % (
            path, len(caught), len(survived), " (%d by time-out)" % timeouts if timeouts else "",
            ", %d did not build" % len(unbuilt) if unbuilt else ""))
        for f in survived:
            print("  survived: " + describe(f, originals[f.path]).replace("\n", "\n  "))
            print("    tests run, all passed (output in %s):" % f.log)
            print(f.detail)
            shown = 0
            for out in sorted(os.listdir(f.log)):
                lines = tail(os.path.join(f.log, out), args.output_lines)
                if lines and shown < 3:
                    print("    --- %s, last lines:" % out)
                    print("\n".join("      " + l for l in lines))
                    shown += 1
        for f in unbuilt:
            print("  does not build: " + describe(f, originals[f.path]).replace("\n", "\n  "))
            print("\n".join("    " + l for l in f.detail.splitlines()))
        per_file.append({"file": path, "caught": len(caught), "survived": len(survived), "timeouts": timeouts,
                         "unbuilt": len(unbuilt), "programs": sorted(programs[path])})
    share = 100.0 * total_caught / total if total else 0.0
    print("fault_run: caught %d of %d (%.0f %%) in %.0f s" % (total_caught, total, share, seconds))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as fh:
            json.dump({"build": args.build, "caught": total_caught, "faults": total, "files": per_file,
                       "results": [{"where": f.where, "file": f.path, "line": f.line_of_change,
                                    "result": f.result, "caught_by": f.caught_by} for f in faults]}, fh, indent=1)
    return 0 if total_caught == total else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
