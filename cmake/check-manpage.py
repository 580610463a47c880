#!/usr/bin/env python3
"""check-manpage.py TOOL PAGE [--without OPTION]

Fails unless the manual page PAGE (roff source, gzipped or not) documents
every command and option that TOOL's own help lists:
- every option of `TOOL --help` is an item (.TP) of the page's OPTIONS;
- every command of `TOOL --help` has a section `.SS "ostrel COMMAND ..."`
  and a line of the SYNOPSIS;
- every option of `TOOL COMMAND --help` is an item of that command's section,
  and every positional argument is named in its heading;
- the page's title line names the version that `TOOL --version` prints.
--without OPTION first removes every line naming OPTION from the page, as a
faulty page would lack it (the check must then fail).
"""
import gzip
import re
import subprocess
import sys


def help_text(tool, *command):
    result = subprocess.run([tool, *command, "--help"], capture_output=True, text=True, check=True)
    return result.stdout


def help_sections(text):
    """{'Options': [first field of each entry], ...} from CLI11's help."""
    sections = {}
    current = None
    for line in text.splitlines():
        heading = re.fullmatch(r"(\w+):", line)
        if heading:
            current = sections.setdefault(heading.group(1), [])
        elif current is not None and re.match(r"  \S", line):
            current.append(line.split()[0])
        elif not line.strip():
            current = None
    return sections


def options_of(entries):
    """The option names of the entries' first fields: '-h,--help' gives both."""
    return [name for entry in entries for name in entry.split(",") if name.startswith("-")]


def plain(roff):
    """Roff source as words: escapes and quotes dropped, '\\-' as '-'."""
    text = roff.replace("\\-", "-").replace('"', " ")
    return re.sub(r"\\f[BIRP]|\\\(..|\\&|\\e", " ", text)


def sections_of(page):
    """The page's .SH and .SS sections: [(heading, [lines])]."""
    sections = []
    for line in page.splitlines():
        match = re.match(r"\.S[HS]\s+(.*)", line)
        if match:
            sections.append((plain(match.group(1)).strip(), []))
        elif sections:
            sections[-1][1].append(line)
    return sections


def tags(lines):
    """The tag line of every .TP item, as plain words."""
    return [plain(lines[i + 1]) for i, line in enumerate(lines[:-1]) if line.startswith(".TP")]


def names(option, text):
    return re.search(r"(?<![\w-])" + re.escape(option) + r"(?![\w-])", text) is not None


def main(argv):
    if len(argv) not in (3, 5) or (len(argv) == 5 and argv[3] != "--without"):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        return 2
    tool, page_file = argv[1], argv[2]
    opener = gzip.open if page_file.endswith(".gz") else open
    with opener(page_file, "rt", encoding="utf-8") as stream:
        page = stream.read()
    if len(argv) == 5:
        page = "\n".join(line for line in page.splitlines() if not names(argv[4], plain(line)))

    sections = sections_of(page)
    problems = []

    def section(heading_pattern):
        for heading, lines in sections:
            if re.fullmatch(heading_pattern, heading):
                return heading, lines
        return None, []

    version = subprocess.run([tool, "--version"], capture_output=True, text=True, check=True).stdout.strip()
    title = next((line for line in page.splitlines() if line.startswith(".TH ")), "")
    if f'"{version}"' not in title:
        problems.append(f"the title line '{title}' does not name '{version}'")

    top = help_sections(help_text(tool))
    _, options = section(r"OPTIONS")
    for option in options_of(top.get("Options", [])):
        if not any(names(option, tag) for tag in tags(options)):
            problems.append(f"{option}: no item in OPTIONS")

    _, synopsis = section(r"SYNOPSIS")
    commands = top.get("Subcommands", [])
    if not commands:
        problems.append("the tool's help lists no commands")
    for command in commands:
        if not any(re.fullmatch(r"\.B\s+" + re.escape(command), line) for line in synopsis):
            problems.append(f"{command}: not in SYNOPSIS")
        heading, lines = section(r"ostrel\s+" + re.escape(command) + r"(\s.*)?")
        if heading is None:
            problems.append(f"{command}: no section 'ostrel {command}'")
            continue
        entries = help_sections(help_text(tool, command))
        for option in options_of(entries.get("Options", [])):
            if option in ("-h", "--help"):
                continue  # every command's, documented once in OPTIONS
            if not any(names(option, tag) for tag in tags(lines)):
                problems.append(f"{command} {option}: no item in its section")
        for positional in entries.get("Positionals", []):
            if not names(positional, heading):
                problems.append(f"{command} {positional}: not in its heading")
        print(f"{command}: {len(options_of(entries.get('Options', [])))} options, "
              f"{len(entries.get('Positionals', []))} positionals")

    for problem in problems:
        print(f"FAIL {problem}")
    if not problems:
        print(f"{page_file}: every command and option of {tool} is documented")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
