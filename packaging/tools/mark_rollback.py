#!/usr/bin/env python3
"""Makes the named custom actions of a built package rollback actions.

The package build tool writes every custom action with Execute="rollback" as an immediate
one; this sets the in-script and rollback bits of their types in the CustomAction table,
through the same database library that the tool uses.
usage: mark_rollback.py PACKAGE ACTION...
"""
import ctypes
import sys

IN_SCRIPT = 0x400
ROLLBACK = 0x100
DB_TRANSACT = 1 << 2


class Error(Exception):
    pass


class GError(ctypes.Structure):
    _fields_ = [("domain", ctypes.c_uint32), ("code", ctypes.c_int), ("message", ctypes.c_char_p)]


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    msi = ctypes.CDLL("libmsi.so.0")
    gobject = ctypes.CDLL("libgobject-2.0.so.0")
    for name, res in (("libmsi_database_new", ctypes.c_void_p), ("libmsi_query_new", ctypes.c_void_p),
                      ("libmsi_query_fetch", ctypes.c_void_p), ("libmsi_record_get_int", ctypes.c_int),
                      ("libmsi_query_execute", ctypes.c_int), ("libmsi_query_close", ctypes.c_int),
                      ("libmsi_database_commit", ctypes.c_int)):
        getattr(msi, name).restype = res
    msi.libmsi_database_new.argtypes = [ctypes.c_char_p, ctypes.c_uint, ctypes.c_char_p, ctypes.c_void_p]
    msi.libmsi_query_new.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_void_p]
    msi.libmsi_query_execute.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    msi.libmsi_query_fetch.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    msi.libmsi_query_close.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    msi.libmsi_record_get_int.argtypes = [ctypes.c_void_p, ctypes.c_uint]
    msi.libmsi_database_commit.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    gobject.g_object_unref.argtypes = [ctypes.c_void_p]

    err = ctypes.POINTER(GError)()

    def check(ok, what):
        if not ok:
            raise Error("%s: %s" % (what, err.contents.message.decode() if err else "failed"))
        return ok

    def run(db, sql, fetch=False):
        query = check(msi.libmsi_query_new(db, sql.encode(), ctypes.byref(err)), sql)
        try:
            check(msi.libmsi_query_execute(query, None, ctypes.byref(err)), sql)
            if fetch:
                rec = msi.libmsi_query_fetch(query, ctypes.byref(err))
                if not rec:
                    raise Error("no such custom action: " + sql)
                value = msi.libmsi_record_get_int(rec, 1)
                gobject.g_object_unref(rec)
                return value
            return None
        finally:
            msi.libmsi_query_close(query, None)
            gobject.g_object_unref(query)

    db = check(msi.libmsi_database_new(argv[1].encode(), DB_TRANSACT, None, ctypes.byref(err)), argv[1])
    try:
        for action in argv[2:]:
            kind = run(db, "SELECT `Type` FROM `CustomAction` WHERE `Action` = '%s'" % action, fetch=True)
            run(db, "UPDATE `CustomAction` SET `Type` = %d WHERE `Action` = '%s'" % (kind | IN_SCRIPT | ROLLBACK, action))
        check(msi.libmsi_database_commit(db, ctypes.byref(err)), "commit")
    except Error as e:
        print("mark_rollback.py: %s" % e, file=sys.stderr)
        return 1
    finally:
        gobject.g_object_unref(db)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
