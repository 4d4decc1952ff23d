#!/usr/bin/env python3
"""Checks the standalone program's window as a user sees it (an X window
dump): the editor exactly as drawn headless at its top left, and below it
the status bar whose link text shows exactly as the bar draws it headless.

usage: check-window.py window.xwd editor.png bar.ppm "LEFT TOP RIGHT BOTTOM"
"""
import importlib.util
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_editor", os.path.join(here, "..", "host", "check-editor.py"))
check_editor = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_editor)

EDITOR_HEIGHT = 480


def read_ppm(path):
    data = open(path, "rb").read()
    parts = data.split(b"\n", 3)
    width, height = (int(v) for v in parts[1].split())
    body = parts[3]
    return [[tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def main():
    if len(sys.argv) != 5:
        raise SystemExit(__doc__)
    dump, editor, bar, area = sys.argv[1:]
    result = subprocess.run([sys.executable, os.path.join(here, "..", "host", "check-editor.py"), dump, editor])
    if result.returncode != 0:
        raise SystemExit("the window does not show the editor's pixels")
    shown = check_editor.read_xwd(dump)
    drawn = read_ppm(bar)
    left, top, right, bottom = (int(v) for v in area.split())
    if len(shown) < EDITOR_HEIGHT + len(drawn):
        raise SystemExit("the window is %d pixels high: no status bar under the editor" % len(shown))
    differ = [(x, y) for y in range(top, bottom) for x in range(left, right)
              if shown[EDITOR_HEIGHT + y][x] != drawn[y][x]]
    if differ:
        x, y = differ[0]
        raise SystemExit("the status bar's text differs in %d pixels, the first at %d,%d" % (len(differ), x, y))
    print("the status bar shows the JACK rate and block as drawn headless (%dx%d pixels)" % (right - left,
                                                                                          bottom - top))


if __name__ == "__main__":
    main()
