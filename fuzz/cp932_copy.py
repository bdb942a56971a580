#!/usr/bin/env python3
"""Copies the program's sources with every non-ASCII character of a string or character
literal written as octal escapes of its CP932 bytes, so that a compiler without
-fexec-charset=CP932 builds the same program. Comments and everything else are copied as
they are. A file whose copy would not change is left untouched (its time stamp too); a
file no longer in the sources is removed from the copy.

usage: cp932_copy.py SOURCE_ROOT COPY_ROOT [DIR...]   (default dirs: the program's)
"""
import os
import sys

PROGRAM_DIRS = ["app", "core", "logs", "report", "cli", "viewer", "console"]


def rewrite(text):
    """The text with its literals' non-ASCII characters escaped; the count of literals changed."""
    out = []
    changed = 0
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(text[i:j])
            i = j
        elif c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(text[i:j])
            i = j
        elif c == "'" and _in_number(text, i):
            # A digit separator (1'000), not a character literal.
            out.append(c)
            i += 1
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "\n":
                    raise ValueError("unterminated literal at offset %d" % i)
                j += 1
            if j >= n:
                raise ValueError("unterminated literal at offset %d" % i)
            body = text[i + 1:j]
            if any(ord(ch) > 0x7F for ch in body):
                changed += 1
                body = "".join(ch if ord(ch) <= 0x7F else _octal(ch) for ch in body)
            out.append(c + body + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out), changed


def _in_number(text, i):
    """Whether the quote at i separates digits of a number (1'000)."""
    k = i
    while k > 0 and (text[k - 1].isalnum() or text[k - 1] in "_'."):
        k -= 1
    return k < i and text[k].isdigit()


def _octal(ch):
    # Three digits always, so a digit after the escape is never taken into it.
    return "".join("\\%03o" % b for b in ch.encode("cp932"))


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    src_root, copy_root = argv[1], argv[2]
    dirs = argv[3:] or PROGRAM_DIRS
    files = literals = written = 0
    for d in dirs:
        # A source removed or moved since the last copy leaves the copy too.
        copy_dir = os.path.join(copy_root, d)
        if os.path.isdir(copy_dir):
            for name in os.listdir(copy_dir):
                if name.endswith((".cpp", ".h")) and not os.path.exists(os.path.join(src_root, d, name)):
                    os.remove(os.path.join(copy_dir, name))
        for name in sorted(os.listdir(os.path.join(src_root, d))):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(src_root, d, name), encoding="utf-8") as f:
                text = f.read()
            try:
                new, changed = rewrite(text)
            except ValueError as e:
                sys.stderr.write("%s/%s: %s\n" % (d, name, e))
                return 1
            files += 1
            literals += changed
            target = os.path.join(copy_root, d, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            try:
                with open(target, encoding="utf-8") as f:
                    if f.read() == new:
                        continue
            except (OSError, UnicodeDecodeError):
                pass
            with open(target, "w", encoding="utf-8", newline="") as f:
                f.write(new)
            written += 1
    print("cp932 copy: %d files, %d literals rewritten, %d files written" % (files, literals, written))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
