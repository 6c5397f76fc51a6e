#!/usr/bin/python3
"""What a screen reader hears of Klikolov!, read over AT-SPI as Orca reads it.

The real game runs on its own Xvfb with a private session bus and its own accessibility bus; a
reader is announced on that bus the way Orca announces itself (org.a11y.Status.ScreenReaderEnabled),
so the game switches its accessibility on as it would for a player. The test then walks the tree,
presses the board with real X input and listens to the events a reader would speak.

    screen_reader_test.py PATH_TO_KLIKOLOV

Needs Debian's xvfb, dbus-daemon, at-spi2-core, python3-pyatspi and xdotool. Everything it starts
is ended, and its runtime folder removed, however it ends.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

# pyatspi's own use of older calls of its library: nothing a reader hears.
warnings.filterwarnings("ignore", category=DeprecationWarning)
warnings.filterwarnings("ignore", category=ImportWarning)

GAME = None
BOARD_TEXT = ("Biela plocha, na ktorú po príkaze Nová hra (Ctrl+N) raz za sekundu uskočí červený kruh, "
              "dvadsaťkrát za hru. Kliknutím na kruh ho chytíte; každé iné kliknutie na plochu je chybný klik.")


class Desktop:
    """A private X server, session bus and accessibility bus, and the processes started on them."""

    def __init__(self):
        self.runtime = tempfile.mkdtemp(prefix="klikolov-a11y-")
        os.chmod(self.runtime, 0o700)
        self.processes = []
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as display:
            self.env = dict(os.environ, DISPLAY=":" + display.readline().strip(), XDG_RUNTIME_DIR=self.runtime,
                            QT_QPA_PLATFORM="xcb", NO_AT_BRIDGE="0")
        self.env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        read_end, write_end = os.pipe()
        self.start(["dbus-daemon", "--session", "--nofork", "--print-address=" + str(write_end)],
                   pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as address:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address.readline().strip()
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        self.wait_for(lambda: self.call_bus("org.freedesktop.DBus.Properties.Get", "org.a11y.Status",
                                            "IsEnabled"), "the accessibility bus did not start")
        # Orca's arrival: a screen reader is running.
        self.call_bus("org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "ScreenReaderEnabled", "<true>")
        os.environ.update(self.env)  # pyatspi connects to this session's accessibility bus

    def start(self, command, **options):
        process = subprocess.Popen(command, env=getattr(self, "env", None), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   start_new_session=True, **options)
        self.processes.append(process)
        return process

    def call_bus(self, method, *arguments):
        return subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                               "/org/a11y/bus", "--method", method, *arguments], env=self.env,
                              capture_output=True).returncode == 0

    @staticmethod
    def wait_for(condition, failure, seconds=10.0):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            result = condition()
            if result:
                return result
            time.sleep(0.05)
        raise AssertionError(failure)

    def close(self):
        # Asked to end first, so that Xvfb removes its lock file and socket; forced if it does not.
        for process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        shutil.rmtree(self.runtime, ignore_errors=True)


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        global pyatspi, GLib
        import pyatspi  # noqa: E402 (after the buses exist)
        from gi.repository import GLib
        cls.heard = []
        pyatspi.Registry.registerEventListener(cls.hear, "object:property-change:accessible-name",
                                               "object:property-change:accessible-value", "object:text-changed")
        cls.game = cls.desktop.start([GAME])
        cls.app = cls.desktop.wait_for(cls.find_game, "the game never appeared on the accessibility bus")
        cls.main = cls.desktop.wait_for(lambda: cls.window("Klikolov!"), "no window \"Klikolov!\"")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()

    @classmethod
    def hear(cls, event):
        try:
            cls.heard.append((event.type, event.source.getRoleName(), event.source.name))
        except Exception:  # the object may be gone by the time the event is read
            pass

    @staticmethod
    def find_game():
        for application in pyatspi.Registry.getDesktop(0):
            if application is not None and application.name == "klikolov" and application.childCount:
                return application
        return None

    @classmethod
    def window(cls, name):
        for window in cls.app:
            if window is not None and window.name == name:
                return window
        return None

    @staticmethod
    def find(root, role, name=None):
        """The first object of this role (and name) below root, in the order a reader walks.

        Roles are compared as AT-SPI's numbers: their names change between versions (a push button
        is "push button" in AT-SPI 2.46, "button" in 2.56)."""
        if root.getRole() == role and (name is None or root.name == name):
            return root
        for child in root:
            found = ScreenReaderTest.find(child, role, name)
            if found is not None:
                return found
        return None

    @staticmethod
    def reading(window):
        """The texts of a window's labels and buttons in the order a reader reads them."""
        texts = []
        for child in window:
            if child.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON):
                texts.append(child.name)
            texts.extend(ScreenReaderTest.reading(child))
        return texts

    def listen_until(self, condition, failure, seconds=10.0):
        """Takes in the events as they come until the condition on what was heard holds."""
        context = GLib.MainContext.default()
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() >= deadline:
                raise AssertionError(f"{failure}; heard {self.heard}")
            context.iteration(False)
            time.sleep(0.01)

    def drain(self):
        """Takes in the events already there, and forgets everything heard so far."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        del self.heard[:]

    def open_from_menu(self, item):
        menu_item = self.find(self.main, pyatspi.ROLE_MENU_ITEM, item)
        self.assertIsNotNone(menu_item, f"no menu item \"{item}\"")
        action = menu_item.queryAction()
        self.assertEqual(action.getName(0), "Press")
        action.doAction(0)
        return self.desktop.wait_for(lambda: self.window(item), f"\"{item}\" did not open as a window")

    def test_the_board_is_named_and_says_what_to_do(self):
        board = self.find(self.main, pyatspi.ROLE_CANVAS)
        self.assertIsNotNone(board, "the board is not a canvas")
        self.assertEqual(board.name, "Hracia plocha")
        self.assertEqual(board.description, BOARD_TEXT)

    def test_each_count_reads_with_its_caption_and_a_wrong_click_is_spoken(self):
        for caption in ("Počet chytených:", "Počet chybných klikov:"):
            count = self.find(self.main, pyatspi.ROLE_LABEL, caption + " 0")
            self.assertIsNotNone(count, f"no label reads \"{caption} 0\"")
            labelled_by = [relation.getTarget(0).name for relation in count.getRelationSet()
                           if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            self.assertEqual(labelled_by, [caption])

        board = self.find(self.main, pyatspi.ROLE_CANVAS).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        self.drain()

        def spoken():
            return [name for (kind, role, name) in self.heard if name.startswith("Počet chybných klikov:")]

        for clicks in (1, 2):  # no game is running: every press on the white board is a wrong click
            subprocess.run(["xdotool", "mousemove", str(board.x + 10), str(board.y + 10), "click", "1"],
                           env=self.desktop.env, check=True)
            self.listen_until(lambda: f"Počet chybných klikov: {clicks}" in spoken(),
                              f"wrong click {clicks} was not spoken")
        self.assertEqual(spoken()[-2:], ["Počet chybných klikov: 1", "Počet chybných klikov: 2"], self.heard)
        self.assertIsNotNone(self.find(self.main, pyatspi.ROLE_LABEL, "Počet chytených: 0"), "a wrong click changed the catches")

    def test_o_hre_and_autor_are_dialogs_read_in_order(self):
        cases = {
            "O hre": ["Klikolov!", "Verzia 1.1.15", "Kliknutím na kruh ho chytíte.", "Neklikajte zbytočne!", "OK"],
            "Autor": ["Tím Klikolov", "Odborný poradca:", "Tím Klikolov", "Pripomienky a návrhy k tejto hre píšte na:",
                      "klikolov@example.org", "OK"],
        }
        for title, texts in cases.items():
            with self.subTest(window=title):
                window = self.open_from_menu(title)
                self.assertEqual(window.getRole(), pyatspi.ROLE_DIALOG)
                self.assertEqual(self.reading(window), texts)


if __name__ == "__main__":
    GAME = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
