"""Drives the real program through the accessibility bus, as a screen reader
sees it, under a private X server and a private session bus.

    with Session(bin_dir, **session_options) as s:          # X server, session bus, AT-SPI bus
        s.sql("delete from AwardItem")   # a fresh demo event in a temp copy
        s.launch()                       # the program, found on the bus
        s.click(s.find("label", "退出系统"))
        s.answer(s.alert("真的要退出系统吗"), "是")
        s.wait_exit()

Keys and clicks are real XTEST events (xdotool) into a window focused first:
without a window manager the focus falls back to the root window when a
dialog closes. Text goes in as real key presses too, since setting it through
the bus would not tell the program that the operator edited it. Every wait has
a time-out sized for a loaded two-core machine.

Run with /usr/bin/python3 (Debian's, which has pyatspi), one Session per
process: pyatspi stays bound to the first session's bus.
"""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

DB_KEY = "TrueGate742"
MAIN_TITLE = "员工抽奖系统"

# Generous: the machine may be running several builds beside the test.
DEFAULT_TIMEOUT = 30.0


class Failure(AssertionError):
    pass


def _log(text):
    print(text, flush=True)


def _names_match(actual, wanted):
    """A wanted name matches exactly, or as a regex when it is a compiled one.
    A button's lettering is compared without its mnemonic part: "是(&Y)"
    shows as "是(Y)" and is found as "是"."""
    if wanted is None:
        return True
    if isinstance(wanted, re.Pattern):
        return wanted.search(actual or "") is not None
    actual = (actual or "").replace("&", "")
    return actual == wanted or re.sub(r"\s*\([A-Za-z]\)$", "", actual) == wanted


class Session:
    def __init__(self, bin_dir, width=1920, height=1080, database="demo", employees=500,
                 window_manager=False):
        self.bin_dir = os.path.abspath(bin_dir)
        self.width, self.height = width, height
        self.database, self.employees = database, employees
        # openbox beside the X server: windows get frames, and the keys go
        # where a window manager gives them, as on an organiser's desktop.
        self.window_manager = window_manager
        self.dir = None
        self.program = None
        self._xvfb = self._bus = self._launcher = self._wm = None
        self._app = None
        self.env = None

    # ---- Lifetime ----------------------------------------------------------

    def __enter__(self):
        try:
            self._prepare_dir()
            self._start_x()
            self._start_buses()
            if self.window_manager:
                self._start_window_manager()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, kind, value, tb):
        if kind is not None:
            self._dump_logs()
        self.stop()
        return False

    def _prepare_dir(self):
        self.dir = tempfile.mkdtemp(prefix="tombolix-a11y-")
        for name in os.listdir(self.bin_dir):
            if name == "config.dll":
                continue
            src = os.path.join(self.bin_dir, name)
            if os.path.isfile(src):
                shutil.copy2(src, os.path.join(self.dir, name))
        db = os.path.join(self.dir, "config.dll")
        tool = os.path.join(self.bin_dir, "tombolix-db")
        if self.database == "demo":
            subprocess.run([tool, "demo", db, str(self.employees)], check=True, capture_output=True)
        else:
            subprocess.run([tool, "create", db], check=True, capture_output=True)

    def _start_x(self):
        # Xvfb takes the first display no server holds, one of another
        # namespace included, and writes its number once it listens: a
        # display found free here by its files alone could be taken by a
        # server starting beside this one, which our clients would then
        # reach in place of ours. -noreset keeps the server from resetting
        # between clients.
        log = os.path.join(self.dir, "xvfb.log")
        read, write = os.pipe()
        with open(log, "w") as out:
            self._xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
                stdout=out, stderr=out, pass_fds=(write,))
        os.close(write)
        number = b""
        end = time.monotonic() + 60
        with os.fdopen(read, "rb") as pipe:
            while not number.endswith(b"\n") and time.monotonic() < end:
                ready, _, _ = select.select([pipe], [], [], 1)
                if ready:
                    chunk = os.read(pipe.fileno(), 16)
                    if not chunk:
                        break  # the server ended
                    number += chunk
        if not number.strip().isdigit():
            raise Failure("no X server could be started; it said:\n" + open(log).read())
        self.display = f":{number.strip().decode()}"

    def _start_buses(self):
        # A private session bus, so nothing of the machine's desktop answers,
        # and the accessibility bus beside it.
        self._bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True, text=True)
        address = self._bus.stdout.readline().strip()
        if not address:
            raise Failure("the session bus did not start")
        self.env = dict(os.environ, DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=address,
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                        QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="0")
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("AT_SPI_BUS_ADDRESS", None)
        # The launcher's bus listens in the runtime folder, which is the
        # user's cache folder when none is set: one of the session's own, so
        # that no other session's bus takes its place.
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        with open(os.path.join(self.dir, "at-spi.log"), "w") as out:
            self._launcher = subprocess.Popen(
                ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env,
                stdout=out, stderr=out, start_new_session=True)
        # The launcher answers once its bus listens.
        a11y = self._wait(self._a11y_bus_address, 60, "the accessibility bus")
        # The registry, which the program joins at its start, is started now:
        # started by the program's first call, it could answer after the
        # program has stopped waiting for it on a loaded machine.
        self._wait(lambda: self._registry_up(a11y), 60, "the accessibility registry")
        # pyatspi connects at its first call, with the buses of this
        # process's environment, and ends the process when it cannot: it is
        # given the accessibility bus outright and joins it here.
        os.environ.update(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=address,
                          AT_SPI_BUS_ADDRESS=a11y)
        global pyatspi, Atspi
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        import pyatspi
        if Atspi.init() not in (0, 1):
            raise Failure(f"pyatspi could not join the accessibility bus at {a11y}")
        # Calls wait for a program that is busy drawing; answers come when it
        # next lets events run.
        Atspi.set_timeout(20000, 30000)

    def _start_window_manager(self):
        with open(os.path.join(self.dir, "openbox.log"), "w") as out:
            self._wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=out,
                                        stderr=out, start_new_session=True)

        def managing():
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                               capture_output=True, text=True)
            return "window id" in r.stdout or None
        self._wait(managing, 60, "the window manager")

    def _a11y_bus_address(self):
        r = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, text=True)
        found = re.search(r'string "(unix:[^"]+)"', r.stdout)
        return found.group(1) if r.returncode == 0 and found else None

    @staticmethod
    def _registry_up(a11y):
        from gi.repository import Gio, GLib
        bus = Gio.DBusConnection.new_for_address_sync(
            a11y, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
        try:
            bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                          "StartServiceByName", GLib.Variant("(su)", ("org.a11y.atspi.Registry", 0)),
                          GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 30000, None)
        finally:
            bus.close_sync(None)
        return True

    def stop(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
            self.program.wait()
        for proc in (self._wm, self._launcher, self._bus):
            if proc and proc.poll() is None:
                # Each was started in a group of its own, which holds the
                # daemons it spawned.
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                self._end(proc)
        self._end(self._xvfb)
        if self.dir and not os.environ.get("TOMBOLIX_KEEP_E2E_DIR"):
            shutil.rmtree(self.dir, ignore_errors=True)

    @staticmethod
    def _end(proc):
        if not proc or proc.poll() is not None:
            return
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()

    def _dump_logs(self):
        for name in ("out.log", "at-spi.log", "xvfb.log", "openbox.log"):
            path = os.path.join(self.dir or "", name)
            if os.path.isfile(path) and os.path.getsize(path):
                _log(f"--- {name} ---\n" + open(path, errors="replace").read()[-4000:])

    # ---- The program -------------------------------------------------------

    def launch(self, settle=True, window=True):
        """Starts the program from the copy and waits until its window shows
        and its widgets are on the bus; with window=False only until it is on
        the bus, for a start whose boxes come before its window."""
        self._out = open(os.path.join(self.dir, "out.log"), "a")
        self.program = subprocess.Popen([os.path.join(self.dir, "Tombolix")], cwd=self.dir,
                                        env=self.env, stdout=self._out, stderr=self._out)
        if not window:
            self._wait(self._find_app, 60, "the program on the accessibility bus", alive=True)
            return
        self._wait(lambda: self.window_id(MAIN_TITLE), 60, "the program's window",
                   alive=True)
        self._wait(self._find_app, 60, "the program on the accessibility bus", alive=True)
        if settle:
            self.find(None, MAIN_TITLE, timeout=60)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.program.pid:
                    # The widgets change under us; read them afresh each time.
                    app.set_cache_mask(Atspi.Cache.NONE)
                    self._app = app
                    return app
            except Exception:
                continue
        return None

    def running(self):
        return self.program is not None and self.program.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The program's exit status, once it has ended by itself."""
        try:
            rc = self.program.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")
        return rc

    # ---- Finding controls --------------------------------------------------

    def _walk(self, root, into_tables=False):
        stack = [root]
        while stack:
            acc = stack.pop()
            if acc is None:
                continue
            yield acc
            try:
                role = acc.getRoleName()
                if role == "table" and not into_tables:
                    continue
                n = acc.childCount
                stack.extend(acc.getChildAtIndex(i) for i in reversed(range(n)))
            except Exception:
                continue

    def find_all(self, role=None, name=None, within=None, showing=True, into_tables=False):
        """Every control of the role whose accessible name matches; only those
        on screen unless showing is False."""
        found = []
        for acc in self._walk(within or self._app, into_tables):
            try:
                if role is not None and acc.getRoleName() != role:
                    continue
                if not _names_match(acc.name, name):
                    continue
                if showing and not acc.getState().contains(pyatspi.STATE_SHOWING):
                    continue
            except Exception:
                continue
            found.append(acc)
        return found

    def find(self, role=None, name=None, within=None, timeout=DEFAULT_TIMEOUT, **kw):
        """The first matching control, waited for."""
        return self._wait(lambda: next(iter(self.find_all(role, name, within, **kw)), None),
                          timeout, f"a {role or 'control'} named {name!r}")

    def alert(self, text=None, timeout=DEFAULT_TIMEOUT):
        """A message box on screen, with its text (searched in its labels) if
        given."""
        def look():
            for box in self.find_all("alert"):
                if text is None or any(_names_match(l.name, re.compile(re.escape(text)))
                                       for l in self.find_all("label", within=box)):
                    return box
            return None
        return self._wait(look, timeout, f"a message box saying {text!r}")

    def alert_text(self, box):
        return "\n".join(l.name for l in self.find_all("label", within=box) if l.name)

    def no_alert(self, seconds=1.0):
        """Fails when a message box shows within the given time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            boxes = self.find_all("alert")
            if boxes:
                raise Failure("unexpected message box: " + self.alert_text(boxes[0]))
            time.sleep(0.2)

    def wait_gone(self, acc, timeout=DEFAULT_TIMEOUT):
        def gone():
            try:
                return not acc.getState().contains(pyatspi.STATE_SHOWING) or None
            except Exception:
                return True
        self._wait(gone, timeout, f"{acc!r} to close")

    def top_of(self, acc):
        """The window (frame, dialog or alert) that holds the control."""
        while acc is not None:
            parent = acc.parent
            if parent is None or parent.getRoleName() == "application":
                return acc
            acc = parent
        raise Failure("control without a window")

    # ---- Acting ------------------------------------------------------------

    def press(self, acc):
        """Presses a button through its own action, as a screen reader does."""
        action = acc.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("press", "Press", "click", "activate"):
            if wanted in names:
                action.doAction(names.index(wanted))
                return
        raise Failure(f"{acc.name!r} has no press action (has {names})")

    def answer(self, box, button):
        """Presses the named button of a message box and waits until it closes."""
        self.press(self.find("push button", button, within=box))
        self.wait_gone(box)

    def click(self, acc):
        """A real left click (press and release) in the middle of the control."""
        self._pointer_to(acc)
        self._xdotool("click", "1")

    def double_click(self, acc):
        self._pointer_to(acc)
        self._xdotool("click", "--repeat", "2", "--delay", "80", "1")

    def _pointer_to(self, acc):
        self.focus_window(self.top_of(acc))
        x, y, w, h = self.extents(acc)
        x, y = x + w // 2, y + h // 2
        r = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self.env,
                           capture_output=True, text=True)
        # --sync waits for the pointer to move, which it never does when it
        # stands there already.
        if f"X={x}\nY={y}\n" not in r.stdout:
            self._xdotool("mousemove", "--sync", str(x), str(y))

    def extents(self, acc):
        e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def type_into(self, acc, text, replace=True):
        """Real key presses into a text box: focused, emptied, typed."""
        self.focus_window(self.top_of(acc))
        acc.queryComponent().grabFocus()
        self._wait(lambda: acc.getState().contains(pyatspi.STATE_FOCUSED), 10,
                   f"the focus in {acc.name!r}")
        # xdotool types a character outside the keyboard map by remapping a
        # spare key for it; under load the server can read the key before the
        # new map, and the character is lost. A replaced text is typed anew.
        for attempt in range(3):
            if replace:
                self._xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
            if text:
                self._xdotool("type", "--delay", "30", text)
            last = attempt == 2 or not replace
            try:
                self._wait(lambda: text in self.text(acc) or None, 10 if last else 4,
                           f"{text!r} in {acc.name!r}")
                return
            except Failure:
                if last:
                    raise
                _log(f"retyping {text!r}: the box holds {self.text(acc)!r}")

    def key(self, keys, window=MAIN_TITLE):
        """Real key presses (xdotool names: "F8", "Return", "ctrl+x") into
        the window with the title, or the window holding a control."""
        self.focus_window(window)
        self._xdotool("key", "--delay", "60", *keys.split())

    def key_until(self, keys, probe, what, window=MAIN_TITLE, tries=3, wait=8.0):
        """Presses keys until probe() gives a true value, which it returns: on a
        loaded machine the first press can come before the window takes keys.
        Only for keys that a second press cannot harm once the first worked."""
        for _ in range(tries):
            self.key(keys, window)
            try:
                return self._wait(probe, wait, what)
            except Failure:
                continue
        raise Failure(f"{keys} pressed {tries} times, still no {what}")

    def focus_window(self, window):
        if not isinstance(window, (str, re.Pattern)):
            window = window.name
        wid = self._wait(lambda: self.window_id(window), 15, f"the window {window!r}")
        self._xdotool("windowactivate", "--sync", wid, check=False)
        self._xdotool("windowfocus", "--sync", wid, check=False)

    def close_window(self, title=MAIN_TITLE):
        """Asks the window to close as a window manager's close button or
        Alt+F4 do: a WM_DELETE_WINDOW message to its client."""
        wid = int(self._wait(lambda: self.window_id(title), 15, f"the window {title!r}"))
        x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5),
                        ("pad", ctypes.c_long * 24)]  # the size of any X event

        display = x11.XOpenDisplay(self.display.encode())
        if not display:
            raise Failure("cannot open the X display")
        try:
            event = ClientMessage()
            event.type = 33  # ClientMessage
            event.window = wid
            event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
            event.format = 32
            event.l[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
            event.l[1] = 0  # CurrentTime
            x11.XSendEvent(display, wid, 0, 0, ctypes.byref(event))
            x11.XFlush(display)
        finally:
            x11.XCloseDisplay(display)

    def window_id(self, title):
        pattern = title.pattern if isinstance(title, re.Pattern) else "^" + re.escape(title) + "$"
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                           env=self.env, capture_output=True, text=True)
        ids = r.stdout.split()
        return ids[-1] if ids else None

    def monitors(self, *plugged):
        """Sets the monitors of the X screen, each (name, (x, y, width,
        height)); the one named LAPTOP is the primary."""
        r = subprocess.run(["xrandr", "--listmonitors"], env=self.env, capture_output=True,
                           text=True)
        for line in r.stdout.splitlines()[1:]:
            name = line.split()[1].lstrip("+*")
            subprocess.run(["xrandr", "--delmonitor", name], env=self.env, capture_output=True)
        for name, (x, y, w, h) in plugged:
            laptop = name == "LAPTOP"
            subprocess.run(["xrandr", "--setmonitor", ("*" if laptop else "") + name,
                            f"{w}/{w // 4}x{h}/{h // 4}+{x}+{y}", "screen" if laptop else "none"],
                           env=self.env, check=True, capture_output=True)

    def window_geometry(self, title=MAIN_TITLE):
        """(x, y, width, height) of the window with the title as X has it;
        None while no such window shows."""
        wid = self.window_id(title)
        if wid is None:
            return None
        r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=self.env,
                           capture_output=True, text=True)
        v = dict(line.split("=", 1) for line in r.stdout.split())
        return tuple(int(v[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def _xdotool(self, *args, check=True):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True)
        if check and r.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {r.stderr.strip()}")

    # ---- Reading -----------------------------------------------------------

    def text(self, acc):
        """What a text box, label or cell shows."""
        try:
            t = acc.queryText()
            return t.getText(0, t.characterCount)
        except NotImplementedError:
            return acc.name or ""

    def checked(self, acc):
        return acc.getState().contains(pyatspi.STATE_CHECKED)

    def value(self, acc):
        return acc.queryValue().currentValue

    def table(self, acc):
        """The cells of a table as rows of texts, its header row apart."""
        t = acc.queryTable()
        headers = [t.getColumnDescription(c) for c in range(t.nColumns)]
        rows = [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]
        return headers, rows

    def labels(self, within=None):
        return [l.name for l in self.find_all("label", within=within) if l.name]

    def sql(self, statement):
        """Runs statements on the copy's database with the sqlcipher shell;
        the rows of the last one as lists of texts."""
        if not statement.rstrip().endswith(";"):
            statement += ";"
        r = subprocess.run(["sqlcipher", "-batch", "-noheader", "-separator", "\x1f",
                            os.path.join(self.dir, "config.dll")],
                           input=f"PRAGMA key = '{DB_KEY}';\n{statement}\n",
                           capture_output=True, text=True)
        if r.returncode != 0 or r.stderr.strip():
            raise Failure(f"sqlcipher: {r.stderr.strip()}")
        lines = [l for l in r.stdout.splitlines() if l != "ok"]
        return [l.split("\x1f") for l in lines]

    # ---- Waiting -----------------------------------------------------------

    def _wait(self, probe, timeout, what, alive=False):
        end = time.monotonic() + timeout
        last = None
        while True:
            try:
                got = probe()
                if got:
                    return got
            except Exception as e:  # the control changed under the call
                last = e
            if alive and self.program is not None and self.program.poll() is not None:
                raise Failure(f"the program ended ({self.program.returncode}) while waiting "
                              f"for {what}")
            if time.monotonic() > end:
                raise Failure(f"timed out after {timeout} s waiting for {what}"
                              + (f" (last error: {last})" if last else ""))
            time.sleep(0.2)

    def wait_for(self, probe, what, timeout=DEFAULT_TIMEOUT):
        """Waits until probe() gives a true value, and returns it."""
        return self._wait(probe, timeout, what)


def winners(s, item):
    """The numbers of the item's winners as recorded, in the order drawn."""
    return [r[0] for r in s.sql(f"select sNo from AwardList where sTime = {item} order by RecNo")]


def draw(s, item, count, window=MAIN_TITLE, roll=1.0, timeout=60):
    """Starts a draw, stops it after `roll` seconds and waits until the item
    has `count` winners recorded."""
    s.key("Return", window=window)
    time.sleep(roll)
    s.key("Return", window=window)
    s.wait_for(lambda: len(winners(s, item)) == count, f"{count} winners of item {item}",
               timeout=timeout)


def main(test, **session_options):
    """Runs test(session) with the build's program directory from the command
    line; exit status 0 on success."""
    import sys
    import traceback
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("TOMBOLIX_BIN_DIR", "build/bin")
    try:
        with Session(bin_dir, **session_options) as s:
            test(s)
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    _log("PASS")
