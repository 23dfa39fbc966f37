#!/usr/bin/env python3
"""Checks the compiled help file against its sources and the product.

usage: check_help.py CHM SOURCES MESSAGES SETTINGS
  CHM       the compiled Kelvane.chm
  SOURCES   folder of the help project (the .hhp, .hhc, .hhk and pages)
  MESSAGES  the message table source of the event log texts, whose texts must use every
            insertion string the service writes with them
  SETTINGS  the option set's table as kvsettings_dump prints it
Exits 1 with one line per fault.
"""
import html.parser
import os
import re
import struct
import sys

REQUIRED_PAGES = ["users-guide_welcome.htm", "users-guide_configuration-utility.htm"]
# The page with the table of every setting: value name, type, unit and range, default, meaning.
SETTINGS_PAGE = "users-guide_settings.htm"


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
        self.rows = []  # table rows: lists of cell texts
        self._cell = None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th") and self.rows:
            self._cell = []
        a = dict(attrs)
        for key in ("href", "src"):
            if a.get(key):
                self.targets.append(a[key])
        if tag == "param" and (a.get("name") or "").lower() == "local" and a.get("value"):
            self.targets.append(a["value"])

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            self.rows[-1].append(re.sub(r"\s+", " ", "".join(self._cell)).strip())
            self._cell = None

    def handle_data(self, data):
        self.text.append(data)
        if self._cell is not None:
            self._cell.append(data)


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


# The insertion strings the service writes with each event: the account name first, the
# "Exclude" entry of a group second, the error code last.
INSERTIONS = {
    "0x60000001": 0, "0x60000002": 0, "0x60000003": 0, "0x60000006": 1, "0x60000007": 1, "0x60000008": 2,
    "0x60000009": 1, "0x6000000A": 1, "0xE000000B": 2, "0xA000000C": 0, "0xA000000D": 0, "0xA000000E": 1,
    "0xE000000F": 2, "0x60000012": 0, "0xE0000013": 1, "0x60000014": 0, "0xE0000015": 1, "0xA0000016": 1, "0xA0000017": 2, "0xA0000020": 3,
}


def check_insertions(code, text):
    """Every insertion string the service writes with the event is in its text, and the
    text names no other."""
    if code not in INSERTIONS:
        return ["event %s: the checker does not know which insertion strings the service writes with it" % code]
    count = INSERTIONS[code]
    used = {int(n) for n in re.findall(r"%(\d+)", text)}
    faults = ["the text of event %s does not use its insertion string %%%d" % (code, n)
              for n in range(1, count + 1) if n not in used]
    faults += ["the text of event %s names %%%d, which the service does not write" % (code, n)
               for n in sorted(used) if n > count]
    return faults


def read_settings(path):
    """name -> (kind, minimum, maximum, default) of the option set's table."""
    settings = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            fields = line.strip().split("\t")
            if len(fields) == 6 and fields[0] == "setting":
                settings[fields[1]] = (fields[2], int(fields[3]), int(fields[4]), int(fields[5]))
    return settings


def check_setting_row(name, setting, rows):
    """The settings table of the help: a row for the setting whose range and default are the
    option set's (columns: value name, type, unit and range, default, meaning)."""
    kind, low, high, default = setting
    mine = [r for r in rows if r and r[0] == name]
    if len(mine) != 1:
        return ["the help's table of settings has %d rows for %s" % (len(mine), name)]
    row = mine[0]
    if len(row) < 5:
        return ["the help's row of %s has %d columns" % (name, len(row))]
    faults = []
    if kind in ("flag", "number", "choice"):
        if not row[1].startswith("REG_DWORD"):
            faults.append("the help gives %s the type %s" % (name, row[1]))
        if row[3] != str(default):
            faults.append("the help gives %s the default %s; the option set's is %d" % (name, row[3], default))
        if kind == "flag" and row[2] != "0 or 1":
            faults.append("the help gives %s the range %s" % (name, row[2]))
        if kind == "number" and not row[2].endswith("%d to %d" % (low, high)):
            faults.append("the help gives %s the range %s; the option set's is %d to %d" % (name, row[2], low, high))
        if kind == "choice" and not all("%d " % c in row[2] for c in range(low, high + 1)):
            faults.append("the help gives %s the codes %s; the option set's are %d to %d" % (name, row[2], low, high))
    elif kind == "text":
        if row[1] != "REG_SZ" or ("%d characters" % high) not in row[2]:
            faults.append("the help gives %s as %s, %s; the option set reads REG_SZ of %d characters"
                          % (name, row[1], row[2], high))
    elif kind == "list":
        if "subkey" not in row[1] or ("%d characters" % high) not in row[2]:
            faults.append("the help does not give %s as a subkey of entries of %d characters" % (name, high))
    return faults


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
    texts, rows = {}, []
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
        if name.lower() == SETTINGS_PAGE:
            rows = parser.rows
        for t in parser.targets:
            t = local_target(t)
            if t and t not in inside:
                faults.append("%s names %s, which is not in the help file" % (name, t))
    for n in sorted(named):
        if n not in inside:
            faults.append("%s is not in the help file" % n)

    alltext = re.sub(r"\s+", " ", " ".join(t for n, t in texts.items() if n.lower() in inside))
    for code, text in message_ids(mc):
        faults.extend(check_insertions(code, text))
        if code.lower() not in alltext.lower():
            faults.append("event %s is not described in the help" % code)
        if re.sub(r"\s+", " ", text) not in alltext:
            faults.append("the text of event %s is not in the help: %s" % (code, text))
    table = read_settings(settings)
    if not table:
        faults.append("the settings table is empty")
    for name, setting in table.items():
        if not re.search(r"\b%s\b" % re.escape(name), alltext):
            faults.append("setting %s is not described in the help" % name)
        faults.extend(check_setting_row(name, setting, rows))

    for f in dict.fromkeys(faults):
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
