"""Plays the window manager's part for one top-level window on an X server without one.

  x_window.py minimize WINDOW   unmaps the window and marks it iconic (WM_STATE), as a window manager does
  x_window.py restore WINDOW    maps it again and marks it normal
  x_window.py close WINDOW      asks it to close with WM_DELETE_WINDOW, as the title bar's close button does

WINDOW is the id xwininfo prints (0x...). Runs under Debian's python3 with python3-xlib.
"""
import sys

from Xlib import X, display
from Xlib.protocol import event

ICONIC_STATE = 3
NORMAL_STATE = 1


def _window(d, window_id):
    return d.create_resource_object("window", window_id)


def minimize(d, window_id):
    window = _window(d, window_id)
    wm_state = d.intern_atom("WM_STATE")
    window.unmap()
    window.change_property(wm_state, wm_state, 32, [ICONIC_STATE, X.NONE])
    d.sync()


def restore(d, window_id):
    window = _window(d, window_id)
    wm_state = d.intern_atom("WM_STATE")
    window.map()
    window.change_property(wm_state, wm_state, 32, [NORMAL_STATE, X.NONE])
    d.sync()


def close(d, window_id):
    window = _window(d, window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    message = event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(message, event_mask=X.NoEventMask)
    d.sync()


def find_viewable(d, title):
    """The id of a viewable top-level window with this title, or None."""
    for child in d.screen().root.query_tree().children:
        try:
            if child.get_wm_name() == title and child.get_attributes().map_state == X.IsViewable:
                return child.id
        except Exception:  # a window that went away meanwhile
            continue
    return None


def main():
    actions = {"minimize": minimize, "restore": restore, "close": close}
    if len(sys.argv) != 3 or sys.argv[1] not in actions:
        print(__doc__, file=sys.stderr)
        return 2
    actions[sys.argv[1]](display.Display(), int(sys.argv[2], 0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
