#!/usr/bin/env python3
"""Makes a binding file's entry list from its manifest.

A manifest ("<File>.bindings") names the binding file and lists its managed members in registration order:

    file NerinEngineTime
    class NerinEngine.Time
    get_time raw
    set_timeScale

"class" starts the members of a managed class (full name with namespace); a member line is the managed
member name, optionally followed by "raw" for a leaf call. "#" starts a comment. The output header
defines NERIN_BINDING_ENTRIES_<File>(X) with one X("Namespace.Class::member", NativeFunction, isRaw) per
member, the native function named after the class (without namespace) and the member.
"""
import sys


def native_name(class_name, member):
    short = class_name.rsplit(".", 1)[-1]
    if member == ".ctor":
        return "%s_CUSTOM_%s" % (short, short)
    for prefix, kind in (("get_", "Get"), ("set_", "Set")):
        if member.startswith(prefix) and len(member) > len(prefix):
            prop = member[len(prefix):]
            return "%s_%s_Custom_Prop%s%s" % (short, kind, prop[0].upper(), prop[1:])
    return "%s_CUSTOM_%s" % (short, member)


def parse(path):
    file_name = None
    class_name = None
    entries = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, raw_line in enumerate(f, 1):
            line = raw_line.split("#", 1)[0].split()
            if not line:
                continue
            where = "%s:%d" % (path, number)
            if line[0] == "file" and len(line) == 2:
                file_name = line[1]
            elif line[0] == "class" and len(line) == 2:
                class_name = line[1]
            elif len(line) in (1, 2) and (len(line) == 1 or line[1] == "raw"):
                if class_name is None:
                    raise SystemExit("%s: member before any class" % where)
                full = "%s::%s" % (class_name, line[0])
                if full in seen:
                    raise SystemExit("%s: %s listed twice" % (where, full))
                seen.add(full)
                entries.append((full, native_name(class_name, line[0]), len(line) == 2))
            else:
                raise SystemExit("%s: cannot read '%s'" % (where, raw_line.strip()))
    if file_name is None:
        raise SystemExit("%s: no 'file' line" % path)
    return file_name, entries


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: GenerateBindingTable.py <manifest> <output header>")
    file_name, entries = parse(sys.argv[1])
    lines = ["// Made by GenerateBindingTable.py from %s; do not edit." % sys.argv[1].rsplit("/", 1)[-1],
             "#pragma once", "", "#define NERIN_BINDING_ENTRIES_%s(X) \\" % file_name]
    for full, native, raw in entries:
        lines.append('    X("%s", %s, %s) \\' % (full, native, "true" if raw else "false"))
    lines.append("")
    lines.append("enum { k%sBindingCount = %d };" % (file_name, len(entries)))
    text = "\n".join(lines) + "\n"
    try:
        with open(sys.argv[2], encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
