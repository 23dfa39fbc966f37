#!/usr/bin/env python3
"""Checks the Group Policy templates against the option set's table of settings.

usage: check_templates.py ADMX ADML SETTINGS
  SETTINGS  what kvsettings_dump prints: the machine policy key, then one line per setting
Exits 1 with one line per fault.
"""
import re
import sys
import xml.etree.ElementTree as ET

NS = "{http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions}"


def read_settings(text):
    key, settings = None, {}
    for line in text.splitlines():
        f = line.rstrip("\r").split("\t")
        if f[0] == "key" and len(f) == 2:
            key = f[1]
        elif f[0] == "setting" and len(f) == 6:
            settings[f[1]] = {"kind": f[2], "min": int(f[3]), "max": int(f[4]), "default": int(f[5])}
    return key, settings


def tag(e):
    return e.tag.replace(NS, "")


def decimal_of(e):
    """The number of a <value>-like element holding one <decimal value="n"/>, else None."""
    if e is None:
        return None
    d = e.find(NS + "decimal")
    if d is None or len(list(e)) != 1:
        return None
    try:
        return int(d.get("value"))
    except (TypeError, ValueError):
        return None


def check(admx_text, adml_text, settings_text):
    faults = []
    try:
        admx = ET.fromstring(admx_text)
    except ET.ParseError as e:
        return ["the ADMX is not well-formed XML: %s" % e]
    try:
        adml = ET.fromstring(adml_text)
    except ET.ParseError as e:
        return ["the ADML is not well-formed XML: %s" % e]
    policy_key, settings = read_settings(settings_text)
    if not policy_key or not settings:
        return ["the settings table is empty"]
    if tag(admx) != "policyDefinitions" or tag(adml) != "policyDefinitionResources":
        faults.append("the root elements are not policyDefinitions and policyDefinitionResources")

    strings = {s.get("id") for s in adml.iter(NS + "string")}
    presentations = {p.get("id"): p for p in adml.iter(NS + "presentation")}
    for attr_holder in admx.iter():
        for value in attr_holder.attrib.values():
            for kind, name in re.findall(r"\$\((string|presentation)\.([^)]*)\)", value):
                if kind == "string" and name not in strings:
                    faults.append("string %s is not in the ADML" % name)
                if kind == "presentation" and name not in presentations:
                    faults.append("presentation %s is not in the ADML" % name)

    categories = {c.get("name") for c in admx.iter(NS + "category")}
    supported = {d.get("name") for d in admx.iter(NS + "definition")}
    for ref in admx.iter(NS + "parentCategory"):
        if ref.get("ref") not in categories:
            faults.append("category %s is not defined" % ref.get("ref"))
    for ref in admx.iter(NS + "supportedOn"):
        if ref.get("ref") is not None and ref.get("ref") not in supported:
            faults.append("supportedOn %s is not defined" % ref.get("ref"))

    mapped = {}  # setting name -> policy

    def map_value(policy, name, kind, extra=""):
        if name not in settings:
            faults.append("policy %s writes %s, which the option set does not read" % (policy, name))
            return None
        if name in mapped:
            faults.append("%s is written by the policies %s and %s" % (name, mapped[name], policy))
        mapped[name] = policy
        s = settings[name]
        if s["kind"] != kind:
            faults.append("policy %s writes %s as a %s%s; the option set reads a %s" % (policy, name, kind, extra, s["kind"]))
            return None
        return s

    for p in admx.iter(NS + "policy"):
        name = p.get("name")
        if p.get("class") != "Machine":
            faults.append("policy %s is not a machine policy" % name)
        key = p.get("key") or ""
        if key.lower() != policy_key.lower():
            faults.append("policy %s writes to %s, not to %s" % (name, key, policy_key))
        pres = p.get("presentation")
        pres_id = re.match(r"\$\(presentation\.(.*)\)$", pres).group(1) if pres else None
        element_ids = set()

        if p.get("valueName"):
            on, off = decimal_of(p.find(NS + "enabledValue")), decimal_of(p.find(NS + "disabledValue"))
            s = map_value(name, p.get("valueName"), "flag")
            if s and (on, off) != (1, 0):
                faults.append("policy %s writes %s as %s/%s, not 1 when enabled and 0 when disabled"
                              % (name, p.get("valueName"), on, off))
        elements = p.find(NS + "elements")
        for e in (list(elements) if elements is not None else []):
            t, vname = tag(e), e.get("valueName")
            element_ids.add(e.get("id"))
            if e.get("key") and t != "list" and e.get("key").lower() != policy_key.lower():
                faults.append("element %s of policy %s writes to %s" % (e.get("id"), name, e.get("key")))
            if t == "decimal":
                s = map_value(name, vname, "number")
                if e.get("storeAsText") == "true":
                    faults.append("%s is stored as text" % vname)
                if s and (int(e.get("minValue", "0")), int(e.get("maxValue", "9999"))) != (s["min"], s["max"]):
                    faults.append("policy %s offers %s from %s to %s; the option set's range is %d to %d"
                                  % (name, vname, e.get("minValue", "0"), e.get("maxValue", "9999"), s["min"], s["max"]))
            elif t == "boolean":
                s = map_value(name, vname, "flag")
                on, off = decimal_of(e.find(NS + "trueValue")), decimal_of(e.find(NS + "falseValue"))
                if s and (on, off) != (1, 0):
                    faults.append("element %s of policy %s does not write 1 and 0" % (vname, name))
            elif t == "enum":
                s = map_value(name, vname, "choice")
                codes = [decimal_of(i.find(NS + "value")) for i in e.findall(NS + "item")]
                if s and sorted(c for c in codes if c is not None) != list(range(s["min"], s["max"] + 1)):
                    faults.append("policy %s offers the codes %s for %s; the option set's are %d to %d"
                                  % (name, codes, vname, s["min"], s["max"]))
                for i in e.findall(NS + "item"):
                    m = re.match(r"\$\(string\.(.*)\)$", i.get("displayName") or "")
                    if not m:
                        faults.append("an item of %s has no display string" % vname)
            elif t == "text":
                s = map_value(name, vname, "text")
                if e.get("expandable") == "true":
                    faults.append("%s is stored as REG_EXPAND_SZ" % vname)
                if s and int(e.get("maxLength", "1023")) != s["max"]:
                    faults.append("policy %s takes %s texts of %s characters; the option set reads %d"
                                  % (name, vname, e.get("maxLength", "1023"), s["max"]))
            elif t == "list":
                list_name = (e.get("key") or "").split("\\")[-1]
                s = map_value(name, list_name, "list")
                if (e.get("key") or "").lower() != (policy_key + "\\" + list_name).lower():
                    faults.append("the list of policy %s is not a subkey of the policy key" % name)
                if e.get("valuePrefix") != "":
                    faults.append("the list %s does not number its entries 1, 2, ... (valuePrefix \"\")" % list_name)
                if e.get("explicitValue") == "true" or e.get("expandable") == "true" or e.get("additive") == "true":
                    faults.append("the list %s is not a plain replaced list of texts" % list_name)
            else:
                faults.append("policy %s has an element %s that the option set cannot read" % (name, t))
        if element_ids and pres_id is None:
            faults.append("policy %s has elements but no presentation" % name)
        if pres_id in presentations:
            refs = {c.get("refId"): c for c in presentations[pres_id] if c.get("refId")}
            for missing in sorted(element_ids - set(refs)):
                faults.append("presentation %s shows no control for %s" % (pres_id, missing))
            for extra in sorted(set(refs) - element_ids):
                faults.append("presentation %s names %s, which policy %s lacks" % (pres_id, extra, name))
            for ref, control in refs.items():
                if tag(control) == "decimalTextBox" and control.get("defaultValue") and ref in settings:
                    s = settings[ref]
                    if not s["min"] <= int(control.get("defaultValue")) <= s["max"]:
                        faults.append("presentation %s proposes %s outside the range" % (pres_id, control.get("defaultValue")))

    for name in settings:
        if name not in mapped:
            faults.append("setting %s has no policy" % name)
    return faults


def main(argv):
    if len(argv) != 4:
        print(__doc__)
        return 2
    texts = []
    for path in argv[1:]:
        with open(path, encoding="utf-8") as f:
            texts.append(f.read())
    faults = check(*texts)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
