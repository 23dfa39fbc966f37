#!/usr/bin/env python3
"""Checks the compiled help file against its sources and the product.

usage: check_help.py CHM SOURCES MESSAGES SETTINGS
  CHM       the compiled Kelvane.chm
  SOURCES   folder of the help project (the .hhp, .hhc, .hhk and pages)
  MESSAGES  the message table source of the event log texts
  SETTINGS  the option set's table as kvsettings_dump prints it
Exits 1 with one line per fault.
"""
import html.parser
import os
import re
import struct
import sys

REQUIRED_PAGES = ["users-guide_welcome.htm", "users-guide_configuration-utility.htm"]


def encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def chm_names(path):
    """Names in the directory of a compiled help file ("/page.htm", "/#SYSTEM", ...)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"ITSF":
        raise ValueError("%s: no ITSF signature" % path)
    dir_offset, dir_length = struct.unpack_from("<QQ", data, 0x48)
    itsp = dir_offset
    if data[itsp:itsp + 4] != b"ITSP":
        raise ValueError("%s: no ITSP directory header" % path)
    header_len, _, chunk_size = struct.unpack_from("<III", data, itsp + 8)
    chunks = (dir_length - header_len) // chunk_size
    names = set()
    for i in range(chunks):
        chunk = itsp + header_len + i * chunk_size
        if data[chunk:chunk + 4] != b"PMGL":
            continue
        free, = struct.unpack_from("<I", data, chunk + 4)
        pos, end = chunk + 0x14, chunk + chunk_size - free
        while pos < end:
            length, pos = encint(data, pos)
            name = data[pos:pos + length].decode("utf-8")
            pos += length
            for _ in range(3):  # section, offset, length
                _, pos = encint(data, pos)
            names.add(name)
    return names


class Links(html.parser.HTMLParser):
    """Pages and files an HTML or sitemap file names: href, src and "Local" parameters."""

    def __init__(self):
        super().__init__()
        self.targets = []
        self.text = []

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        for key in ("href", "src"):
            if a.get(key):
                self.targets.append(a[key])
        if tag == "param" and (a.get("name") or "").lower() == "local" and a.get("value"):
            self.targets.append(a["value"])

    def handle_data(self, data):
        self.text.append(data)


def local_target(target):
    if re.match(r"^[a-z]+:", target, re.I) or target.startswith("#"):
        return None
    return target.split("#")[0].lower() or None


def project_files(hhp):
    files, options, section = [], {}, None
    with open(hhp, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                section = line.strip("[]").upper()
            elif section == "FILES" and line:
                files.append(line)
            elif section == "OPTIONS" and "=" in line:
                k, v = line.split("=", 1)
                options[k.strip().lower()] = v.strip()
    return files, options


def message_ids(mc):
    """(identifier as 0x........, text) of each message of the table."""
    severities = {"Success": 0, "Informational": 1, "Warning": 2, "Error": 3}
    out, cur, in_text = [], {}, False
    with open(mc, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if in_text:
                if line == ".":
                    in_text = False
                    code = (severities[cur["sev"]] << 30) | (1 << 29) | cur["id"]
                    out.append(("0x%08X" % code, " ".join(cur["text"]).strip()))
                    cur = {}
                else:
                    cur.setdefault("text", []).append(line)
            elif line.startswith("MessageId="):
                cur["id"] = int(line.split("=", 1)[1], 0)
            elif line.startswith("Severity="):
                cur["sev"] = line.split("=", 1)[1]
            elif line.startswith("Language="):
                in_text = True
    return out


def setting_names(path):
    names = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.strip().split("\t")
            if len(fields) > 1 and fields[0] == "setting":
                names.append(fields[1])
    return names


def main(argv):
    if len(argv) != 5:
        print(__doc__)
        return 2
    chm, sources, mc, settings = argv[1:]
    faults = []
    try:
        inside = {n.lstrip("/").lower() for n in chm_names(chm)}
    except (OSError, ValueError, IndexError, struct.error) as e:
        print("cannot read %s: %s" % (chm, e))
        return 1

    hhp = [n for n in os.listdir(sources) if n.lower().endswith(".hhp")]
    if len(hhp) != 1:
        print("expected one help project in %s" % sources)
        return 1
    files, options = project_files(os.path.join(sources, hhp[0]))
    named = set(f.lower() for f in files)
    for key in ("default topic",):
        if options.get(key):
            named.add(options[key].lower())
    named.update(p.lower() for p in REQUIRED_PAGES)

    # Every page of the sources, and every sitemap the project names, is read: what it links
    # must be in the file, and the text of the pages that are in it is the help's text.
    sitemaps = [options.get("contents file"), options.get("index file")]
    pages = sorted(n for n in os.listdir(sources) if n.lower().endswith((".htm", ".html")))
    texts = {}
    for name in files + [s for s in sitemaps if s] + pages:
        path = os.path.join(sources, name)
        if not os.path.exists(path):
            faults.append("%s: named by the project, missing from the sources" % name)
            continue
        if not re.search(r"\.(htm|html|hhc|hhk)$", name, re.I) or name in texts:
            continue
        parser = Links()
        with open(path, encoding="utf-8") as f:
            parser.feed(f.read())
        texts[name] = " ".join(parser.text) if name.lower().endswith((".htm", ".html")) else ""
        if name.lower() not in inside:
            faults.append("%s is not in the help file" % name)
            continue
        for t in parser.targets:
            t = local_target(t)
            if t and t not in inside:
                faults.append("%s names %s, which is not in the help file" % (name, t))
    for n in sorted(named):
        if n not in inside:
            faults.append("%s is not in the help file" % n)

    alltext = re.sub(r"\s+", " ", " ".join(t for n, t in texts.items() if n.lower() in inside))
    for code, text in message_ids(mc):
        if code.lower() not in alltext.lower():
            faults.append("event %s is not described in the help" % code)
        if re.sub(r"\s+", " ", text) not in alltext:
            faults.append("the text of event %s is not in the help: %s" % (code, text))
    names = setting_names(settings)
    if not names:
        faults.append("the settings table is empty")
    for name in names:
        if not re.search(r"\b%s\b" % re.escape(name), alltext):
            faults.append("setting %s is not described in the help" % name)

    for f in dict.fromkeys(faults):
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
