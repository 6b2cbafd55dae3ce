"""Prints one line per JSON file of the folder given: the file name, a tab and
the canonical form of its value, or REJECTED when the reference reader refuses
it. Numbers are compared as IEEE doubles (their 64-bit patterns), strings as
code points, objects in insertion order."""
import json
import os
import struct
import sys

sys.setrecursionlimit(20000)


def canonical(value):
    if value is None:
        return "n"
    if value is True:
        return "t"
    if value is False:
        return "f"
    if isinstance(value, (int, float)):
        return "d" + struct.pack(">d", float(value)).hex()
    if isinstance(value, str):
        return "s" + ",".join("%x" % ord(c) for c in value) + ";"
    if isinstance(value, list):
        return "[" + ",".join(canonical(v) for v in value) + "]"
    return "{" + ",".join(canonical(k) + ":" + canonical(v) for k, v in value.items()) + "}"


def main():
    folder = sys.argv[1]
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
            text = f.read()
        try:
            # Raw control characters inside strings are accepted, as the engine does.
            result = canonical(json.loads(text, strict=False))
        except (ValueError, RecursionError):
            result = "REJECTED"
        print(name + "\t" + result)


main()
