"""Writes the machine's own apt sources as deb-src lines, for the private apt state of
fetch-jpeg-source.sh: each deb line of /etc/apt/sources.list and sources.list.d/*.list (one-line
form) and each deb stanza of sources.list.d/*.sources (deb822 form) becomes one deb-src line.
The system's apt setup is only read.

    python3 deb_src_list.py OUT"""

import glob
import re
import sys


def one_line_sources(text):
    """(options, uri, suite, components) of each deb line in the one-line form."""
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        m = re.match(r"deb\s+(\[[^\]]*\]\s+)?(\S+)\s+(\S+)\s*(.*)", line)
        if m:
            yield ((m.group(1) or "").strip()[1:-1].strip(), m.group(2), m.group(3),
                   m.group(4).split())


def deb822_sources(text):
    """(options, uri, suite, components) of each enabled deb entry in the deb822 form."""
    for stanza in re.split(r"\n\s*\n", text):
        fields = {}
        key = None
        for raw in stanza.splitlines():
            if raw.lstrip().startswith("#"):
                continue
            if raw[:1] in " \t" and key:
                fields[key] += " " + raw.strip()
            elif ":" in raw:
                key, value = raw.split(":", 1)
                key = key.strip().lower()
                fields[key] = value.strip()
        if "deb" not in fields.get("types", "").split() or fields.get("enabled", "yes") == "no":
            continue
        options = []
        if "signed-by" in fields and not fields["signed-by"].startswith("-----"):
            options.append("signed-by=" + fields["signed-by"])
        for uri in fields.get("uris", "").split():
            for suite in fields.get("suites", "").split():
                yield " ".join(options), uri, suite, fields.get("components", "").split()


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return None


def deb_src_line(options, uri, suite, components):
    opts = f" [{options}]" if options else ""
    return f"deb-src{opts} {uri} {suite} {' '.join(components)}".rstrip()


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: deb_src_list.py OUT")
    lines = []
    for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
        text = read(path)
        if text is not None:
            lines += [deb_src_line(*source) for source in one_line_sources(text)]
    for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
        text = read(path)
        if text is not None:
            lines += [deb_src_line(*source) for source in deb822_sources(text)]
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
