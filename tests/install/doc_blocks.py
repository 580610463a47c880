#!/usr/bin/env python3
"""The commands of the documents, as the documents give them.

    doc_blocks.py block FILE NAME     prints the code block marked NAME
    doc_blocks.py block FILE N        prints the file's Nth code block (1, 2, ...)
    doc_blocks.py check FILE...       fails unless every code block is marked
    doc_blocks.py paths FILE...       prints every path inside a release
                                      archive's folder that the files name

A block is marked by an HTML comment on the line before its opening fence:
"<!-- test: NAME -->" (stage 56-install runs it) or "<!-- not tested here:
WHY -->". Names are unique within a file.
"""
import re
import sys

MARK = re.compile(r"^<!-- (test: (?P<name>[a-z0-9-]+)|not tested here: .+) -->$")
FENCE = re.compile(r"^```")
# ostrel-1.0.0-linux-x86_64/ostrel.so, ostrel-1.0.0-windows-x64\Ostrel.clap
ARCHIVE_PATH = re.compile(
    r"ostrel-[0-9.]+-(?:linux-x86_64|linux-aarch64|windows-x64)(?:[/\\][A-Za-z0-9_.\\/-]*)?")


def blocks(path):
    """(mark, name, text, line) of every fenced block of the file."""
    with open(path, encoding="utf-8") as document:
        lines = document.read().split("\n")
    found = []
    index = 0
    while index < len(lines):
        if FENCE.match(lines[index]):
            start = index
            index += 1
            while index < len(lines) and not FENCE.match(lines[index]):
                index += 1
            mark = lines[start - 1] if start > 0 else ""
            match = MARK.match(mark)
            name = match.group("name") if match else None
            found.append((match is not None, name, "\n".join(lines[start + 1:index]) + "\n", start + 1))
        index += 1
    return found


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command, files = sys.argv[1], sys.argv[2:]
    if command == "block" and len(files) == 2:
        path, wanted = files
        found = blocks(path)
        if wanted.isdigit():
            texts = [found[int(wanted) - 1][2]] if 0 < int(wanted) <= len(found) else []
        else:
            texts = [text for _, name, text, _ in found if name == wanted]
        if len(texts) != 1:
            sys.exit(f"{path}: {len(texts)} blocks marked <!-- test: {wanted} -->, not one")
        sys.stdout.write(texts[0])
        return 0
    if command == "check":
        problems = []
        for path in files:
            names = []
            for marked, name, _, line in blocks(path):
                if not marked:
                    problems.append(f"{path}:{line}: a code block without <!-- test: NAME --> "
                                    "or <!-- not tested here: WHY --> before it")
                if name:
                    if name in names:
                        problems.append(f"{path}:{line}: a second block named {name}")
                    names.append(name)
            print(f"{path}: tested blocks {' '.join(names) or '(none)'}")
        for problem in problems:
            print(problem)
        return 1 if problems else 0
    if command == "paths":
        seen = set()
        for path in files:
            with open(path, encoding="utf-8") as document:
                for match in ARCHIVE_PATH.finditer(document.read()):
                    named = match.group(0).replace("\\", "/").rstrip("/.")
                    if named not in seen:
                        seen.add(named)
                        print(named)
        return 0
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
