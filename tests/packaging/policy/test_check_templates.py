#!/usr/bin/env python3
"""The template checker finds each kind of fault in a damaged copy of the real templates."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_templates  # noqa: E402

ADMX, ADML, TABLE = sys.argv[1:4]
del sys.argv[1:4]


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class DamagedTemplates(unittest.TestCase):
    def setUp(self):
        self.admx, self.adml = read(ADMX), read(ADML)
        # A table as kvsettings_dump prints it, in the shape of the real one.
        self.table = read(TABLE)

    def test_real_templates_pass(self):
        self.assertEqual([], check_templates.check(self.admx, self.adml, self.table))

    def test_faults_are_found(self):
        cases = [
            # (what is damaged, file, text to replace, replacement, a fault that must be reported)
            ("a new setting without a policy", "table", "", "setting\tIdleSound\tflag\t0\t1\t0\n",
             "setting IdleSound has no policy"),
            ("a policy dropped", "admx", 'valueName="PercentCPU" minValue', 'valueName="PercentCpuX" minValue',
             "setting PercentCPU has no policy"),
            ("a range that differs", "admx", 'valueName="Timeout" minValue="1" maxValue="9999"',
             'valueName="Timeout" minValue="1" maxValue="999"', "offers Timeout from 1 to 999"),
            ("a number stored as text", "admx", 'valueName="ShutdownTimeout" minValue="1"',
             'valueName="ShutdownTimeout" storeAsText="true" minValue="1"', "ShutdownTimeout is stored as text"),
            ("a switch writing 2", "admx", 'valueName="MonitorKB">\n      <parentCategory ref="Activity"/>\n'
             '      <supportedOn ref="SUPPORTED_WindowsXP"/>\n      <enabledValue><decimal value="1"/>',
             'valueName="MonitorKB">\n      <parentCategory ref="Activity"/>\n'
             '      <supportedOn ref="SUPPORTED_WindowsXP"/>\n      <enabledValue><decimal value="2"/>',
             "writes MonitorKB as 2/0"),
            ("a text too long", "admx", 'valueName="MessageText" maxLength="511"', 'valueName="MessageText" maxLength="1023"',
             "takes MessageText texts of 1023 characters"),
            ("a code missing", "admx", '<item displayName="$(string.ShutdownAction_Hibernate)"><value><decimal value="2"/></value></item>',
             "", "offers the codes [1, 3] for ShutdownAction"),
            ("a list with named entries", "admx", 'Kelvane\\ApplyTo" valuePrefix=""', 'Kelvane\\ApplyTo" valuePrefix="User"',
             "the list ApplyTo does not number its entries"),
            ("another key", "admx", 'displayName="$(string.FullScreen)" explainText="$(string.FullScreen_Help)"\n'
             '            key="SOFTWARE\\Policies\\Tessaro\\Kelvane"', 'displayName="$(string.FullScreen)" explainText="$(string.FullScreen_Help)"\n'
             '            key="SOFTWARE\\Tessaro\\Kelvane"', "policy FullScreen writes to SOFTWARE\\Tessaro\\Kelvane"),
            ("a string missing", "adml", '<string id="Timeout_Help">', '<string id="Timeout_Hlp">',
             "string Timeout_Help is not in the ADML"),
            ("a presentation missing", "adml", '<presentation id="ShutdownAction">', '<presentation id="ShutdownActions">',
             "presentation ShutdownAction is not in the ADML"),
            ("a control missing", "adml", '<listBox refId="Exclude">', '<listBox refId="Excluded">',
             "presentation Exclude shows no control for Exclude"),
            ("an undefined category", "admx", '<parentCategory ref="Users"/>', '<parentCategory ref="Accounts"/>',
             "category Accounts is not defined"),
            ("malformed ADMX", "admx", "</policies>", "</policie>", "the ADMX is not well-formed XML"),
            ("malformed ADML", "adml", "</stringTable>", "", "the ADML is not well-formed XML"),
        ]
        for what, which, old, new, expected in cases:
            with self.subTest(what):
                texts = {"admx": self.admx, "adml": self.adml, "table": self.table}
                if old:
                    self.assertIn(old, texts[which], "the fixture no longer matches the templates")
                    texts[which] = texts[which].replace(old, new, 1)
                else:
                    texts[which] += new
                faults = check_templates.check(texts["admx"], texts["adml"], texts["table"])
                self.assertTrue(any(expected in f for f in faults), "%s: %s" % (what, faults))


if __name__ == "__main__":
    unittest.main(verbosity=2)
