"""The Python module over the shared library: its options, errors and streaming, and its
output against the program's -o - on the examples under a fixed clock and environment."""

import array
import datetime
import glob
import json
import mmap
import os
import subprocess
import sys
import tempfile
import unittest

import codewash

ROOT = os.environ["CODEWASH_SOURCE_DIR"]
PROGRAM = os.environ["CODEWASH_PROGRAM"]
# The clock is fixed by preloading libfaketime, not through the faketime wrapper, which fails once
# /dev/shm holds the files of a killed run under a reused process id.
FAKETIME = (glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + [""])[0]
CLOCK = datetime.datetime(1994, 12, 21, 13, 5, 0)
FIXED = dict(clock=CLOCK, env={"USER": "SYSOP", "BBS": "BRAMBLE"})


class Module(unittest.TestCase):
    def test_options_reach_the_library(self):
        cases = [
            (b"@X1Fhello @SYSDATE@\r\n\r\nworld", {}, b"hello 12-21-94\r\n\r\nworld\r\n"),
            (b"@X1Fhello\r\n\r\nworld", {"rblank": True, "upcase": True}, b"HELLO\r\nWORLD\r\n"),
            (b"[@ENV=BBS@]", {}, b"[BRAMBLE]\r\n"),
            (b"a\nb", {"lf": True}, b"a\r\nb\r\n"),
            (b"\xdb@X1F", {"format": "utf8"}, "\u2588\n".encode()),
            (b"@X1F@BOARDNAME@ @USER@", {"format": "pipe", "macros": "map"},
             b"|15|17|BN @USER@\r\n"),
            (b"@X1F@USER@", {"format": "ctrl-a", "macros": "keep"}, b"\x01H\x014@USER@\r\n"),
            (b"@X1F@USER@", {"format": "pcboard"}, b"@X1FTobin Vale\r\n"),
        ]
        for data, options, expected in cases:
            with self.subTest(data=data, options=options):
                self.assertEqual(codewash.strip(data, **dict(FIXED, **options)), expected)

    def test_no_environment_means_none(self):
        self.assertEqual(codewash.strip(b"[@ENV=PATH@]", clock=CLOCK), b"[]\r\n")

    def test_failing_line_raises_with_the_lines_before(self):
        with self.assertRaises(codewash.CodewashError) as caught:
            codewash.strip(b"one\r\nName@POS:1@x\r\ntwo\r\n", **FIXED)
        self.assertEqual(caught.exception.code, codewash.INVALID_CODE)
        self.assertEqual(caught.exception.status, codewash.INVALID_CODE)
        self.assertEqual(caught.exception.output, b"one\r\n")
        self.assertEqual(caught.exception.cause, "position code @POS:1@ stands left of its column")
        self.assertEqual(str(caught.exception),
                         "position code @POS:1@ stands left of its column (failure code 5)")

    def test_streams_in_pieces(self):
        with open(os.path.join(ROOT, "examples", "FILES.PCB"), "rb") as file:
            data = file.read()
        pieces = []
        with codewash.Stripper(pieces.append, **FIXED) as stripper:
            for at in range(0, len(data), 7):
                stripper.feed(data[at:at + 7])
            stripper.finish()
        self.assertEqual(b"".join(pieces), codewash.strip(data, **FIXED))
        self.assertTrue(all(piece.endswith(b"\r\n") for piece in pieces))

    def test_same_bytes_as_the_program(self):
        inputs = sorted(glob.glob(os.path.join(ROOT, "examples", "*")))
        inputs += sorted(glob.glob(os.path.join(ROOT, "..", "shared", "corpus", "*")))
        environment = {"PATH": "/usr/bin:/bin", "TZ": "UTC", "USER": "SYSOP", "BBS": "BRAMBLE"}
        for path in inputs:
            for words, options in [("", {}), (";RBLANK;UPCASE", {"rblank": True, "upcase": True})]:
                with self.subTest(path=path, words=words), tempfile.TemporaryDirectory() as cwd:
                    env = dict(environment, FAKETIME_DONT_FAKE_MONOTONIC="1",
                               LD_PRELOAD=FAKETIME, FAKETIME="@1994-12-21 13:05:00")
                    run = subprocess.run([PROGRAM, "-o", "-", path + words], cwd=cwd, env=env,
                                         stdin=subprocess.DEVNULL, capture_output=True)
                    with open(path, "rb") as file:
                        data = file.read()
                    try:
                        out, status = codewash.strip(data, clock=CLOCK, env=environment,
                                                     **options), 0
                    except codewash.CodewashError as error:
                        out, status = error.output, error.code
                    self.assertEqual(out, run.stdout)
                    self.assertEqual(status, run.returncode)

    def test_a_stream_failure_names_its_cause(self):
        with codewash.Stripper(lambda _: None, **FIXED) as stripper:
            with self.assertRaises(codewash.CodewashError) as caught:
                stripper.feed(b"one\r\nName@POS:1@x\r\n")
        self.assertEqual(caught.exception.code, codewash.INVALID_CODE)
        self.assertEqual(caught.exception.cause,
                         "position code @POS:1@ stands left of its column")

    def test_report_is_the_programs(self):
        for path in sorted(glob.glob(os.path.join(ROOT, "examples", "*"))):
            with self.subTest(path=path), tempfile.TemporaryDirectory() as cwd:
                subprocess.run([PROGRAM, "--report=" + os.path.join(cwd, "r.json"), "-o",
                                os.devnull, path], cwd=cwd, stdin=subprocess.DEVNULL,
                               capture_output=True, check=True)
                with open(os.path.join(cwd, "r.json"), "rb") as written:
                    expected = json.loads(written.read())
                with open(path, "rb") as data:
                    got = codewash.report(data.read(), name=path.upper(), **FIXED)
                self.assertEqual(got, expected)

    def test_version(self):
        self.assertRegex(codewash.version(), r"^\d+\.\d+")
        self.assertEqual(codewash.__version__, os.environ["CODEWASH_VERSION"])
        self.assertEqual(codewash.version(), codewash.__version__)
        self.assertEqual(sorted(name for name in codewash.__all__ if hasattr(codewash, name)),
                         sorted(codewash.__all__))


class PythonForms(unittest.TestCase):
    """What a Python caller expects: bytes-like input, a datetime, keyword-only options,
    Python's own exceptions for values that cannot be."""

    def test_any_bytes_like_input(self):
        with open(os.path.join(ROOT, "examples", "FILES.PCB"), "rb") as file:
            data = file.read()
        expected = codewash.strip(data, **FIXED)
        with tempfile.TemporaryFile() as file:
            file.write(data)
            file.flush()
            with mmap.mmap(file.fileno(), 0, access=mmap.ACCESS_READ) as mapped:
                forms = {"bytearray": bytearray(data), "memoryview": memoryview(data),
                         "array": array.array("B", data), "mmap": mapped}
                for name, form in forms.items():
                    with self.subTest(form=name):
                        self.assertEqual(codewash.strip(form, **FIXED), expected)
        # Neither one byte at a time nor bytes read as wider items.
        spread = bytes(b for byte in data for b in (byte, 0))
        self.assertEqual(codewash.strip(memoryview(spread)[::2], **FIXED), expected)
        self.assertEqual(codewash.strip(array.array("H", data[:len(data) // 2 * 2]), **FIXED),
                         codewash.strip(data[:len(data) // 2 * 2], **FIXED))

    def test_input_longer_than_a_piece(self):
        # Lines across the pieces an input goes to the library in come out whole, whether the
        # pieces are read in place (bytes, a bytearray) or copied (a read-only memoryview).
        data = b"".join(b"line %d @X1F@POS:20@.\r\n" % n for n in range(120000))
        self.assertGreater(len(data), 2 * codewash._PIECE)
        expected = b"".join(b"line %-14d.\r\n" % n for n in range(120000))
        for form in (data, bytearray(data), memoryview(data)):
            with self.subTest(form=type(form).__name__):
                self.assertEqual(codewash.strip(form, **FIXED), expected)

    def test_the_clock_is_a_datetime(self):
        cases = [
            (CLOCK, b"12-21-94 13:05\r\n"),
            (datetime.datetime(2000, 1, 2, 3, 4, 5), b"01-02-00 03:04\r\n"),
            # Its own fields, as a wall clock shows them, whatever its zone.
            (datetime.datetime(2026, 7, 8, 23, 59, 59, tzinfo=datetime.timezone.utc),
             b"07-08-26 23:59\r\n"),
            (datetime.datetime(9, 12, 31), b"12-31-09 00:00\r\n"),
        ]
        for clock, expected in cases:
            with self.subTest(clock=clock):
                self.assertEqual(codewash.strip(b"@SYSDATE@ @SYSTIME@", clock=clock), expected)

    def test_values_that_cannot_be(self):
        cases = [
            ({"rblank": "yes"}, TypeError), ({"upcase": 1}, TypeError),
            ({"format": "pdf"}, ValueError), ({"format": 3}, TypeError),
            ({"clock": "12-21-1994"}, TypeError), ({"clock": datetime.date(1994, 12, 21)},
                                                   TypeError),
            ({"env": [("USER", "SYSOP")]}, TypeError), ({"env": {"USER": 5}}, TypeError),
            ({"env": {"A=B": "x"}}, ValueError), ({"env": {"": "x"}}, ValueError),
            ({"env": {"USER": "SYS\0OP"}}, ValueError),
            ({"title": "a\0b"}, ValueError), ({"title": 5}, TypeError),
            ({"colour": True}, TypeError), ({"date": "12-21-1994"}, TypeError),
        ]
        for options, error in cases:
            with self.subTest(options=options):
                with self.assertRaises(error):
                    codewash.strip(b"x", **options)
                with self.assertRaises(error):
                    codewash.Stripper(lambda _: None, **options)
        for data in ["text", 5, None, [1, 2]]:
            with self.subTest(data=data), self.assertRaises(TypeError):
                codewash.strip(data)
        with self.assertRaises(TypeError):
            codewash.strip(b"x", True)  # options are keywords only
        with self.assertRaises(TypeError):
            codewash.Stripper(None)

    def test_a_stream_used_after_its_end(self):
        with codewash.Stripper(lambda _: None) as stripper:
            stripper.finish()
            for call in (lambda: stripper.feed(b"x"), stripper.finish):
                with self.assertRaises(ValueError):
                    call()
        with self.assertRaises(ValueError):
            stripper.feed(b"x")

    def test_an_exception_in_the_sink_reaches_the_caller(self):
        class Full(Exception):
            pass

        calls = []

        def refuse(piece):
            calls.append(piece)
            raise Full("no room")

        # Raised by the feed that gave the sink its bytes, or by finish for the last line.
        for pieces in [[b"one\r\n", b"two\r\n"], [b"one"]]:
            calls.clear()
            with self.subTest(pieces=pieces), codewash.Stripper(refuse, **FIXED) as stripper:
                with self.assertRaises(Full):
                    for piece in pieces:
                        stripper.feed(piece)
                    stripper.finish()
                # The stream has ended, and the sink is not called again.
                with self.assertRaises(ValueError):
                    stripper.feed(b"more\r\n")
                self.assertEqual(calls, [b"one\r\n"])


class Loading(unittest.TestCase):
    """Where the module finds the library, and what it says when there is none."""

    def run_python(self, code, **env):
        env = dict(os.environ, **env)
        for name in [name for name, value in env.items() if value is None]:
            del env[name]
        return subprocess.run([sys.executable, "-B", "-c", code], env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, text=True)

    def test_names_what_to_install_when_the_library_is_missing_or_old(self):
        cases = [
            ("/nonexistent/libcodewash.so.0", "codewash cannot load libcodewash.so.0"),
            # A library without the calls this module makes, as an older one would be.
            ("libm.so.6", "libcodewash.so.0 at libm.so.6 is older than this codewash module: "
                          "it lacks codewash_new_checked"),
        ]
        for library, says in cases:
            with self.subTest(library=library):
                run = self.run_python("import codewash", CODEWASH_LIBRARY=library)
                self.assertNotEqual(run.returncode, 0)
                self.assertIn("ImportError: " + says, run.stderr)
                self.assertIn("apt install libcodewash0", run.stderr)

    def test_finds_the_library(self):
        # A copy beside the module (as a wheel carries it) comes first; else, with no
        # CODEWASH_LIBRARY, the system loader's search.
        bundled = os.path.join(os.path.dirname(codewash.__file__), "libcodewash.so.0")
        if os.path.exists(bundled):
            library, env = bundled, {}
        else:
            library = os.environ["CODEWASH_LIBRARY"]
            env = {"LD_LIBRARY_PATH": os.path.dirname(library)}
        run = self.run_python(
            "import codewash; print(codewash.strip(b'@X1Fhi'))\n"
            "print([l.split()[-1] for l in open('/proc/self/maps') if 'libcodewash' in l][0])",
            CODEWASH_LIBRARY=None, **env)
        self.assertEqual(run.stderr, "")
        self.assertEqual(run.stdout.splitlines(),
                         ["b'hi\\r\\n'", os.path.realpath(library)])


if __name__ == "__main__":
    unittest.main()
