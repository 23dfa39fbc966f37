#!/usr/bin/env python3
"""The help checker finds each kind of fault in a damaged copy of the help sources, compiled
with the same compiler as the build's help file."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_help  # noqa: E402

CHMCMD, SOURCES, MESSAGES, TABLE = sys.argv[1:5]
del sys.argv[1:5]


def compile_copy(folder, damage):
    """Copies the sources into folder, applies damage(folder), compiles; the .chm path."""
    src = os.path.join(folder, "help")
    shutil.copytree(SOURCES, src)
    damage(src)
    subprocess.run([CHMCMD, "--verbosity", "0", "Kelvane.hhp"], cwd=src, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return os.path.join(src, "Kelvane.chm"), src


def replace_in(name, old, new):
    def damage(src):
        path = os.path.join(src, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        assert old in text, "the fixture no longer matches %s" % name
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
    return damage


def rename_page(old, new):
    def damage(src):
        for name in os.listdir(src):
            path = os.path.join(src, name)
            with open(path, encoding="utf-8", errors="surrogateescape") as f:
                text = f.read()
            with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write(text.replace(old, new))
        os.rename(os.path.join(src, old), os.path.join(src, new))
    return damage


def add_page(name):
    def damage(src):
        with open(os.path.join(src, name), "w", encoding="utf-8") as f:
            f.write("<html><body><p>Written, but neither in the project nor linked.</p></body></html>")
    return damage


def run_check(chm, src, table, messages=MESSAGES):
    out = subprocess.run([sys.executable, check_help.__file__, chm, src, messages, table],
                         stdout=subprocess.PIPE, universal_newlines=True)
    return out.returncode, out.stdout


class DamagedHelp(unittest.TestCase):
    def test_faults_are_found(self):
        cases = [
            # (what is damaged, damage, extra table line, a fault that must be reported)
            ("the sources as they are", lambda src: None, "", None),
            ("a link to a page never written", replace_in("users-guide_welcome.htm", 'href="users-guide_events.htm"',
                                                          'href="users-guide_event-list.htm"'), "",
             "users-guide_welcome.htm names users-guide_event-list.htm, which is not in the help file"),
            ("a page the dialogs open renamed", rename_page("users-guide_configuration-utility.htm",
                                                            "users-guide_configuration.htm"), "",
             "users-guide_configuration-utility.htm is not in the help file"),
            ("a page written but not compiled", add_page("users-guide_extra.htm"), "",
             "users-guide_extra.htm is not in the help file"),
            ("an event left out", replace_in("users-guide_events.htm", "0xE0000015 (21)", "0xE0000016 (22)"), "",
             "event 0xE0000015 is not described in the help"),
            ("an event text changed", replace_in("users-guide_events.htm", "could not log off the user",
                                                 "could not sign out the user"), "",
             "the text of event 0xE000000B is not in the help"),
            ("a new setting not described", lambda src: None, "setting\tIdleSound\tflag\t0\t1\t0\n",
             "setting IdleSound is not described in the help"),
            ("a default that is not the option set's", replace_in("users-guide_settings.htm",
                                                                  "<td>minutes, 1 to 9999</td><td>5</td>",
                                                                  "<td>minutes, 1 to 9999</td><td>15</td>"), "",
             "the help gives MessageTimeout the default 15; the option set's is 5"),
            ("a range that is not the option set's", replace_in("users-guide_settings.htm", "percent, 1 to 100",
                                                                "percent, 0 to 100"), "",
             "the help gives PercentCPU the range percent, 0 to 100"),
            ("a setting's row dropped", replace_in("users-guide_settings.htm", "<tr><td>MonitorMouse</td>",
                                                   "<tr><td>Mouse</td>"), "",
             "the help's table of settings has 0 rows for MonitorMouse"),
        ]
        with open(TABLE, encoding="utf-8") as f:
            table_text = f.read()
        for what, damage, extra, expected in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as folder:
                chm, src = compile_copy(folder, damage)
                table = os.path.join(folder, "table.txt")
                with open(table, "w", encoding="utf-8") as f:
                    f.write(table_text + extra)
                rc, out = run_check(chm, src, table)
                if expected is None:
                    self.assertEqual((0, ""), (rc, out))
                else:
                    self.assertEqual(1, rc, out)
                    self.assertIn(expected, out)

    def test_a_message_that_drops_an_insertion_string_is_found(self):
        cases = [
            # (what is damaged, old text, new text, the fault that must be reported)
            ("the error code of a power failure", "SetSuspendState(). (Code %1)", "SetSuspendState().",
             "the text of event 0xE0000015 does not use its insertion string %1"),
            ("the account of a log-off failure", "could not log off the user '%1'", "could not log off the user",
             "the text of event 0xE000000B does not use its insertion string %1"),
            ("a string the service does not write", "Kelvane logged off the user '%1'.",
             "Kelvane logged off the user '%1' (%2).", "the text of event 0x6000000A names %2, which the service does not write"),
        ]
        with open(MESSAGES, encoding="utf-8") as f:
            table_text = f.read()
        with tempfile.TemporaryDirectory() as folder:
            chm, src = compile_copy(folder, lambda src: None)
            self.assertEqual((0, ""), run_check(chm, src, TABLE))
            for what, old, new, expected in cases:
                with self.subTest(what):
                    self.assertIn(old, table_text)
                    messages = os.path.join(folder, "EventMessages.mc")
                    with open(messages, "w", encoding="utf-8") as f:
                        f.write(table_text.replace(old, new, 1))
                    rc, out = run_check(chm, src, TABLE, messages)
                    self.assertEqual(1, rc, out)
                    self.assertIn(expected, out)

    def test_a_damaged_file_is_reported(self):
        with tempfile.TemporaryDirectory() as folder:
            chm = os.path.join(folder, "Kelvane.chm")
            with open(chm, "wb") as f:
                f.write(b"ITSF" + b"\0" * 60)
            rc, out = run_check(chm, SOURCES, TABLE)
            self.assertEqual(1, rc)
            self.assertIn("cannot read", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
