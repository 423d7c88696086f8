"""PCBoard display files with @-codes to plain text, through libcodewash and ctypes.

    import codewash
    text = codewash.strip(open("WELCOME.PCB", "rb").read(), rblank=True)

The library is found as libcodewash.so.0, or at the path in CODEWASH_LIBRARY.
"""

import ctypes
import json
import os

RBLANK, UPCASE, LOCASE, ALL_CODES, LF_ENDS_LINE, ICE = 1, 2, 4, 8, 16, 32
FORMATS = {"text": 0, "utf8": 1, "ansi": 2, "html": 3, "html-fragment": 4}
OK, INVALID_CODE, OUT_OF_MEMORY, BAD_ARGUMENT, BUFFER_TOO_SMALL = 0, 5, 7, -1, -2
SINK_FAILED = -3


class _Options(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("flags", ctypes.c_uint),
        ("format", ctypes.c_int),
        ("date", ctypes.c_char_p),
        ("time", ctypes.c_char_p),
        ("environment", ctypes.POINTER(ctypes.c_char_p)),
        ("title", ctypes.c_char_p),
    ]


# A sink that can fail: a Python sink's exception ends the stream instead of being lost.
_SINK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char),
                         ctypes.c_size_t)


def _load():
    library = ctypes.CDLL(os.environ.get("CODEWASH_LIBRARY", "libcodewash.so.0"))
    library.codewash_new_checked.argtypes = [ctypes.POINTER(_Options), _SINK, ctypes.c_void_p,
                                             ctypes.POINTER(ctypes.c_void_p)]
    library.codewash_error_text.argtypes = [ctypes.c_void_p]
    library.codewash_error_text.restype = ctypes.c_char_p
    library.codewash_feed.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    library.codewash_finish.argtypes = [ctypes.c_void_p]
    library.codewash_free.argtypes = [ctypes.c_void_p]
    library.codewash_free.restype = None
    library.codewash_strip.argtypes = [ctypes.POINTER(_Options), ctypes.c_char_p, ctypes.c_size_t,
                                       ctypes.c_char_p, ctypes.c_size_t,
                                       ctypes.POINTER(ctypes.c_size_t)]
    library.codewash_report.argtypes = [ctypes.POINTER(_Options), ctypes.c_char_p,
                                        ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p,
                                        ctypes.c_size_t, ctypes.POINTER(ctypes.c_size_t)]
    library.codewash_status_text.argtypes = [ctypes.c_int]
    library.codewash_status_text.restype = ctypes.c_char_p
    library.codewash_version.restype = ctypes.c_char_p
    return library


_library = _load()


class CodewashError(Exception):
    """A failing line: `status` is its code, `output` the lines before it, `cause` what
    failed in the words of the program's failure line (a stream's failure only)."""

    def __init__(self, status, output=b"", cause=""):
        text = _library.codewash_status_text(status).decode()
        super().__init__("%s (%d)%s" % (text, status, ": " + cause if cause else ""))
        self.status = status
        self.output = output
        self.cause = cause


def version():
    return _library.codewash_version().decode()


class _Settings:
    """Keeps the options struct and the strings it points at alive together."""

    def __init__(self, rblank, upcase, locase, all_codes, lf, ice, format, date, time, env,
                 title):
        flags = ((RBLANK if rblank else 0) | (UPCASE if upcase else 0) |
                 (LOCASE if locase else 0) | (ALL_CODES if all_codes else 0) |
                 (LF_ENDS_LINE if lf else 0) | (ICE if ice else 0))
        self.options = _Options(ctypes.sizeof(_Options), flags, FORMATS[format])
        self.options.date = date.encode() if date is not None else None
        self.options.time = time.encode() if time is not None else None
        if env is not None:
            entries = [("%s=%s" % item).encode() for item in dict(env).items()]
            self.environment = (ctypes.c_char_p * (len(entries) + 1))(*entries, None)
            self.options.environment = self.environment
        self.options.title = title.encode() if title is not None else None


def _settings(kwargs):
    names = ("rblank", "upcase", "locase", "all_codes", "lf", "ice", "format", "date", "time",
             "env", "title")
    defaults = dict.fromkeys(names)
    defaults.update(rblank=False, upcase=False, locase=False, all_codes=False, lf=False,
                    ice=False, format="text")
    unknown = set(kwargs) - set(names)
    if unknown:
        raise TypeError("unknown option %s" % ", ".join(sorted(unknown)))
    defaults.update(kwargs)
    return _Settings(*(defaults[name] for name in names))


def strip(data, **options):
    """The whole of `data` (bytes) stripped; the options are rblank, upcase, locase,
    all_codes, lf, ice, format ("text", "utf8", "ansi", "html", "html-fragment"), date
    ("MM-DD-YYYY"), time ("HH:MM:SS"), env (a mapping; None: no environment) and title.
    Raises CodewashError on a failing line."""
    settings = _settings(options)
    needed = ctypes.c_size_t(0)
    status = _library.codewash_strip(ctypes.byref(settings.options), data, len(data), None, 0,
                                     ctypes.byref(needed))
    out = ctypes.create_string_buffer(needed.value)
    if status == BUFFER_TOO_SMALL:
        status = _library.codewash_strip(ctypes.byref(settings.options), data, len(data), out,
                                         needed.value, ctypes.byref(needed))
    output = out.raw[:needed.value]
    if status != OK:
        raise CodewashError(status, output)
    return output


def report(data, name="", **options):
    """What `data` (bytes) held, as the program's --report writes it for the file `name`:
    a dict of the lines read and kept, the codes removed by kind, the code-like words left,
    and whether a Ctrl-Z had bytes after it ending in a SAUCE record. Takes strip's options
    but format and title. Raises CodewashError on a failing line."""
    settings = _settings(options)
    needed = ctypes.c_size_t(0)
    name = name.encode()
    status = _library.codewash_report(ctypes.byref(settings.options), name, data, len(data),
                                      None, 0, ctypes.byref(needed))
    out = ctypes.create_string_buffer(needed.value)
    if status == BUFFER_TOO_SMALL:
        status = _library.codewash_report(ctypes.byref(settings.options), name, data,
                                          len(data), out, needed.value, ctypes.byref(needed))
    if status != OK:
        raise CodewashError(status)
    return json.loads(out.raw[:needed.value])


class Stripper:
    """A stream: feed() bytes in pieces of any size, finish() at the end; whole lines go to
    `sink`, a callable taking bytes, as soon as they are complete. An exception the sink
    raises ends the stream and comes out of the feed() or finish() that called it."""

    def __init__(self, sink, **options):
        self._settings = _settings(options)
        self._raised = None

        def take(_, bytes_, size):
            try:
                sink(ctypes.string_at(bytes_, size))
                return 0
            except BaseException as error:  # noqa: B036 - handed to the caller, not lost
                self._raised = error
                return 1

        self._sink = _SINK(take)
        self._handle = ctypes.c_void_p()
        self._check(_library.codewash_new_checked(ctypes.byref(self._settings.options),
                                                  self._sink, None,
                                                  ctypes.byref(self._handle)))

    def _check(self, status):
        if status == OK:
            return
        raised, self._raised = self._raised, None
        if raised is not None:
            raise raised
        cause = _library.codewash_error_text(self._handle) if self._handle else b""
        cause = cause.decode(errors="backslashreplace")
        raise CodewashError(status, cause=cause)

    def feed(self, data):
        self._check(_library.codewash_feed(self._handle, data, len(data)))

    def finish(self):
        self._check(_library.codewash_finish(self._handle))

    def close(self):
        if self._handle:
            _library.codewash_free(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        self.close()
