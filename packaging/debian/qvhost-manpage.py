#!/usr/bin/env python3
"""Writes qvhost's manual page (roff, section 1) from the help that qvhost
itself prints: its options, then every command's usage, arguments and
options, commands within commands included.

Usage: qvhost-manpage.py VERSION DATE QVHOST_COMMAND...
  DATE as the page shows it (YYYY-MM-DD); QVHOST_COMMAND runs the qvhost to
  describe (with an emulator before it, for another machine's build)."""
import re
import subprocess
import sys


def run_help(command, words):
    done = subprocess.run(command + words + ["--help"], capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"qvhost-manpage.py: {' '.join(words + ['--help'])} failed: {done.stderr.strip()}")
    return done.stdout.replace("\r", "")


def parse(text):
    """The help as (first line, usage words, {section: [(term, text)]}, closing lines)."""
    lines = text.rstrip("\n").split("\n")
    summary, usage, sections, closing, current = lines[0].strip(), "", {}, [], None
    for line in lines[1:]:
        if line.startswith("Usage: "):
            usage = line.split(None, 2)[2] if len(line.split(None, 2)) > 2 else ""
        elif re.match(r"^[A-Z][a-z]+:$", line):
            current = sections.setdefault(line[:-1], [])
        elif line.startswith("  ") and current is not None:
            match = re.match(r"^\s+(\S.*?)(?:\s{2,}(\S.*))?$", line)
            current.append((match.group(1), match.group(2) or ""))
        elif line.strip():
            current = None
            closing.append(line.strip())
    return summary, usage, sections, closing


def roff(text):
    text = text.replace("\\", "\\e")
    return "\\&" + text if text[:1] in (".", "'") else text


def term(text):
    return "\\fB" + roff(text).replace("-", "\\-") + "\\fR"


def entries(out, items):
    for name, text in items:
        if name.startswith("-h,--help"):
            continue
        out += [".TP", term(name), roff(text)]


def command(out, run, words):
    summary, usage, sections, _ = parse(run_help(run, words))
    out += [f'.SS "qvhost {" ".join(words)}"', roff(summary[:1].upper() + summary[1:]) + ".",
            ".PP", "\\fBqvhost " + " ".join(words) + "\\fR " + roff(usage.split(None, len(words))[-1])]
    for title in ("Positionals", "Options"):
        if sections.get(title) and [e for e in sections[title] if not e[0].startswith("-h,")]:
            out += [".PP", ("Arguments:" if title == "Positionals" else "Options:"), ".RS 4"]
            entries(out, sections[title])
            out.append(".RE")
    for name, _ in sections.get("Subcommands", []):
        command(out, run, words + [name])


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    version, date, run = sys.argv[1], sys.argv[2], sys.argv[3:]
    summary, _, sections, closing = parse(run_help(run, []))
    name_line = summary.split(": ", 1)[1] if ": " in summary else summary
    out = [f'.TH QVHOST 1 "{date}" "qvhost {version}" "User Commands"',
           ".SH NAME", "qvhost \\- " + roff(name_line),
           ".SH SYNOPSIS", "\\fBqvhost\\fR [\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]",
           ".SH DESCRIPTION",
           "qvhost loads a VST 3 plug-in bundle the way a host application does, through its exported",
           "entry points only, and runs one of the commands below on it.",
           "Every message goes to standard error.",
           ".SH OPTIONS"]
    entries(out, sections.get("Options", []))
    out.append(".SH COMMANDS")
    for name, _ in sections.get("Subcommands", []):
        command(out, run, [name])
    out += [".SH EXIT STATUS"] + [roff(line) for line in closing]
    out += [".SH SEE ALSO", "The README of the project, and \\fBqvhost \\fICOMMAND\\fB \\-\\-help\\fR."]
    print("\n".join(out))


main()
