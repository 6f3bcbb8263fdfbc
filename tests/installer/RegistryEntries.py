#!/usr/bin/env python3
"""RegistryEntries.py BEFORE_DIR AFTER_DIR: compares the registry files
(system.reg, user.reg) of a Wine prefix before an installation and after its
uninstallation, where an installer writes: the classes of both views, the
list of installed programs. Prints what differs and exits 1, or exits 0.
Anywhere else, nothing may name Tavrino any more. The Windows Installer's
own empty containers, which it makes at its first use, may stay.

RegistryEntries.py --same-classes A_BEFORE A_AFTER B_BEFORE B_AFTER [KEY...]:
the classes (both views) that A's step wrote are those that B's step wrote,
value for value; each KEY named (lower case, below software\\classes) is
left out of the comparison, and everything below one that ends in a backslash."""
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


# Keys of the Windows Installer's own bookkeeping.
INSTALLER_SERVICE = (
    "software\\classes\\installer",
    "software\\microsoft\\windows\\currentversion\\installer",
)


def left_out_key(key, left_out):
    """A KEY ending in a backslash leaves out everything below it."""
    return key in left_out or any(k.endswith("\\") and key.startswith(k) for k in left_out)


def written_classes(before, after, left_out):
    return {
        key: after[key] - before.get(key, set())
        for key in after
        if key.startswith("software\\classes\\") and not key.startswith(INSTALLER_SERVICE)
        and not left_out_key(key[len("software\\classes\\"):], left_out)
        and (key not in before or after[key] - before.get(key, set()))
    }


def same_classes(a_before, a_after, b_before, b_after, left_out):
    a = written_classes(read(f"{a_before}/system.reg"), read(f"{a_after}/system.reg"), left_out)
    b = written_classes(read(f"{b_before}/system.reg"), read(f"{b_after}/system.reg"), left_out)
    failed = False
    for key in sorted(set(a) | set(b)):
        if a.get(key) != b.get(key):
            print(f"[{key}] first {sorted(a.get(key, ()))}, second {sorted(b.get(key, ()))}")
            failed = True
    if not a:
        print("the first step wrote no classes at all")
        failed = True
    return 1 if failed else 0


def main():
    if sys.argv[1] == "--same-classes":
        return same_classes(*sys.argv[2:6], set(sys.argv[6:]))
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
            if key not in before and not after[key] and key.startswith(INSTALLER_SERVICE):
                continue
            if before.get(key) != after.get(key):
                gone = sorted(before.get(key, set()) - after.get(key, set()))
                added = sorted(after.get(key, set()) - before.get(key, set()))
                state = "removed" if key not in after else "added" if key not in before else "changed"
                print(f"{name}: [{key}] {state}; lost {gone}, left {added}")
                failed = True
    return 1 if failed else 0


sys.exit(main())
