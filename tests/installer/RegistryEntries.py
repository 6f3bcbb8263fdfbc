#!/usr/bin/env python3
"""RegistryEntries.py BEFORE_DIR AFTER_DIR: compares the registry files
(system.reg, user.reg) of a Wine prefix before an installation and after its
uninstallation, where an installer writes: the classes of both views, the
list of installed programs. Prints what differs and exits 1, or exits 0.
Anywhere else, nothing may name Tavrino any more."""
import re
import sys

WATCHED = (
    "software\\classes",
    "software\\wow6432node\\classes",
    "software\\microsoft\\windows\\currentversion\\uninstall",
    "software\\wow6432node\\microsoft\\windows\\currentversion\\uninstall",
)


def read(path):
    keys, key = {}, None
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n  ", "")
    for line in text.splitlines():
        header = re.match(r"^\[(.*)\](?: \d+)?$", line)
        if header:
            key = header.group(1).replace("\\\\", "\\").lower()
            keys.setdefault(key, set())
        elif key is not None and line and not line.startswith("#"):
            keys[key].add(line)
    return keys


def main():
    before_dir, after_dir = sys.argv[1], sys.argv[2]
    failed = False
    for name in ("system.reg", "user.reg"):
        before, after = read(f"{before_dir}/{name}"), read(f"{after_dir}/{name}")
        for key in sorted(set(before) | set(after)):
            if not key.startswith(WATCHED):
                for line in after.get(key, ()):
                    if "tavrino" in (key + line).lower():
                        print(f"{name}: [{key}] still names Tavrino: {line}")
                        failed = True
                continue
            if before.get(key) != after.get(key):
                gone = sorted(before.get(key, set()) - after.get(key, set()))
                added = sorted(after.get(key, set()) - before.get(key, set()))
                state = "removed" if key not in after else "added" if key not in before else "changed"
                print(f"{name}: [{key}] {state}; lost {gone}, left {added}")
                failed = True
    return 1 if failed else 0


sys.exit(main())
