"""Tries the installed package as a user would: starts the command of the desktop entry, adds a worker, closes
the program and reads the worker back from the user's data folder.
Run (after `apt-get install ./build/varelt-payroll_*.deb`), with a fresh home:
  HOME=$(mktemp -d) /work/shared/tools/drive/run-under-xvfb tools/try_package.py [OUT.png]"""
import os, shlex, shutil, sqlite3, subprocess, sys, time
from drive import *

DESKTOP = "/usr/share/applications/varelt-payroll.desktop"

def main():
    exec_line = next(l for l in open(DESKTOP, encoding="utf-8") if l.startswith("Exec="))
    program = shutil.which(shlex.split(exec_line[5:])[0])
    data = os.path.join(os.environ.get("XDG_DATA_HOME") or os.path.expanduser("~/.local/share"), "varelt-payroll")
    print("Exec:", exec_line.strip(), "->", program)
    with App(program) as app:
        wait(lambda: any("共有员工0人" in t for t in app.texts()), 15, "the staff page of an empty file")
        print("data file:", os.path.join(data, "db.mdb"), "exists:", os.path.exists(os.path.join(data, "db.mdb")))
        win = subprocess.run(["xdotool", "search", "--pid", str(app.proc.pid)], capture_output=True, text=True)
        for w in win.stdout.split():
            icon = subprocess.run(["xprop", "-id", w, "_NET_WM_ICON"], capture_output=True, text=True).stdout
            if "=" in icon:
                print("window", w, "has an icon:", icon[:60].strip(), "...")
        app.press(app.button("增加员工(&A)"))
        dialog = wait(lambda: app.one(name="新增员工", timeout=1), 5, "the worker dialog")
        import pyatspi
        name_box = app.one("text", root=dialog)
        wait(lambda: name_box.getState().contains(pyatspi.STATE_FOCUSED), 5, "the name box to take the keys")
        type_text("王试用")
        wait(lambda: name_box.queryText().getText(0, -1) == "王试用", 5, "the typed name")
        key("Return")
        wait(lambda: any("共有员工1人" in t for t in app.texts()), 5, "one worker")
        if len(sys.argv) > 1:
            screenshot(sys.argv[1])
        app.press(app.button("关闭"))
        wait(lambda: app.proc.poll() is not None, 10, "the program to end")
    db = os.path.join(data, "db.mdb")
    rows = sqlite3.connect(db).execute("select id, name_worker, class_worker from worker").fetchall()
    print("workers in", db, ":", rows)
    check(rows == [(1, "王试用", 0)], "the worker did not land in the user's data folder")
    check(not os.path.exists("/usr/bin/db.mdb"), "a db.mdb appeared in /usr/bin")
    print("OK")

run(main)
