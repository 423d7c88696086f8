"""The Python module over the shared library: its options, errors and streaming, and its
output against the program's -o - on the examples under a fixed clock and environment."""

import glob
import json
import os
import subprocess
import tempfile
import unittest

import codewash

ROOT = os.environ["CODEWASH_SOURCE_DIR"]
PROGRAM = os.environ["CODEWASH_PROGRAM"]
# The clock is fixed by preloading libfaketime, not through the faketime wrapper, which fails once
# /dev/shm holds the files of a killed run under a reused process id.
FAKETIME = (glob.glob("/usr/lib/*/faketime/libfaketime.so.1") + [""])[0]
FIXED = dict(date="12-21-1994", time="13:05:00", env={"USER": "SYSOP", "BBS": "BRAMBLE"})


class Module(unittest.TestCase):
    def test_options_reach_the_library(self):
        cases = [
            (b"@X1Fhello @SYSDATE@\r\n\r\nworld", {}, b"hello 12-21-94\r\n\r\nworld\r\n"),
            (b"@X1Fhello\r\n\r\nworld", {"rblank": True, "upcase": True}, b"HELLO\r\nWORLD\r\n"),
            (b"[@ENV=BBS@]", {}, b"[BRAMBLE]\r\n"),
            (b"a\nb", {"lf": True}, b"a\r\nb\r\n"),
            (b"\xdb@X1F", {"format": "utf8"}, "\u2588\n".encode()),
        ]
        for data, options, expected in cases:
            with self.subTest(data=data, options=options):
                self.assertEqual(codewash.strip(data, **dict(FIXED, **options)), expected)

    def test_no_environment_means_none(self):
        self.assertEqual(codewash.strip(b"[@ENV=PATH@]", date="01-01-2000", time="00:00:00"),
                         b"[]\r\n")

    def test_failing_line_raises_with_the_lines_before(self):
        with self.assertRaises(codewash.CodewashError) as caught:
            codewash.strip(b"one\r\nName@POS:1@x\r\ntwo\r\n", **FIXED)
        self.assertEqual(caught.exception.status, codewash.INVALID_CODE)
        self.assertEqual(caught.exception.output, b"one\r\n")
        with self.assertRaises(codewash.CodewashError) as caught:
            codewash.strip(b"x", date="1-1-2000")
        self.assertEqual(caught.exception.status, codewash.BAD_ARGUMENT)
        with self.assertRaises(TypeError):
            codewash.strip(b"x", colour=True)

    def test_streams_in_pieces(self):
        data = open(os.path.join(ROOT, "examples", "FILES.PCB"), "rb").read()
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
                    data = open(path, "rb").read()
                    try:
                        out, status = codewash.strip(data, date="12-21-1994", time="13:05:00",
                                                     env=environment, **options), 0
                    except codewash.CodewashError as error:
                        out, status = error.output, error.status
                    self.assertEqual(out, run.stdout)
                    self.assertEqual(status, run.returncode)

    def test_an_exception_in_the_sink_reaches_the_caller(self):
        class Full(Exception):
            pass

        calls = []

        def refuse(piece):
            calls.append(piece)
            raise Full("no room")

        # Raised by the feed that gave the sink its bytes, or by finish for the last line.
        for pieces in [[b"one\r\n", b"two\r\n"], [b"one"]]:
            with self.subTest(pieces=pieces), codewash.Stripper(refuse, **FIXED) as stripper:
                with self.assertRaises(Full):
                    for piece in pieces:
                        stripper.feed(piece)
                    stripper.finish()
        calls.clear()
        with codewash.Stripper(refuse, **FIXED) as stripper:
            with self.assertRaises(Full):
                stripper.feed(b"one\r\n")
            # The stream has ended: later calls say why, and the sink is not called again.
            for call in (lambda: stripper.feed(b"more\r\n"), stripper.finish):
                with self.assertRaises(codewash.CodewashError) as caught:
                    call()
                self.assertEqual(caught.exception.status, codewash.SINK_FAILED)
                self.assertEqual(caught.exception.cause, "the sink could not take the output")
        self.assertEqual(calls, [b"one\r\n"])

    def test_a_stream_failure_names_its_cause(self):
        with codewash.Stripper(lambda _: None, **FIXED) as stripper:
            with self.assertRaises(codewash.CodewashError) as caught:
                stripper.feed(b"one\r\nName@POS:1@x\r\n")
        self.assertEqual(caught.exception.status, codewash.INVALID_CODE)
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


if __name__ == "__main__":
    unittest.main()
