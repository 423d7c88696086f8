"""PCBoard display files with @-codes to plain text, through libcodewash.

    import codewash
    with open("WELCOME.PCB", "rb") as file:
        text = codewash.strip(file.read(), rblank=True)

The library is the file named in CODEWASH_LIBRARY, else the copy a wheel carries beside this
module, else the system's libcodewash.so.0 (the Debian package libcodewash0).
"""

from __future__ import annotations

import array
import ctypes
import datetime
import json
import mmap
import os
import sys
from typing import (Any, Callable, Dict, Iterator, List, Literal, Mapping, Optional, Tuple,
                    Union)

if sys.version_info >= (3, 12):
    from collections.abc import Buffer
else:
    Buffer = Union[bytes, bytearray, memoryview, "array.array[Any]", mmap.mmap]

from . import _library

__version__ = "1.0"
__all__ = ["CodewashError", "Format", "INVALID_CODE", "Macros", "OUT_OF_MEMORY", "Stripper", "report",
           "strip", "version"]

RBLANK, UPCASE, LOCASE, ALL_CODES, LF_ENDS_LINE, ICE = 1, 2, 4, 8, 16, 32
FORMATS = {"text": 0, "utf8": 1, "ansi": 2, "html": 3, "html-fragment": 4, "pipe": 5,
           "ctrl-a": 6, "pcboard": 7}
Format = Literal["text", "utf8", "ansi", "html", "html-fragment", "pipe", "ctrl-a", "pcboard"]
MACROS = {"sample": 0, "keep": 1, "map": 2}
Macros = Literal["sample", "keep", "map"]
OK, INVALID_CODE, OUT_OF_MEMORY, BAD_ARGUMENT, BUFFER_TOO_SMALL = 0, 5, 7, -1, -2
SINK_FAILED = -3

# Input goes to the library in pieces of this size at most: a read-only buffer that is not
# bytes (an mmap, a memoryview) is copied a piece at a time, never whole, and the library's
# reader works on pieces that stay in the cache.
_PIECE = 1 << 20

_native = _library.load()


class CodewashError(Exception):
    """A line that cannot be done (an @POS: or @DELAY: code): `code` is the program's failure
    code for it, `cause` says which code failed and why, and `output` holds the lines before
    it (from strip(); a Stripper has given them to its sink already)."""

    def __init__(self, code: int, output: bytes = b"", cause: str = "") -> None:
        super().__init__(code, output, cause)
        self.code = code
        self.output = output
        self.cause = cause or _native.codewash_status_text(code).decode()

    @property
    def status(self) -> int:
        """The same as `code`."""
        return self.code

    def __str__(self) -> str:
        return "%s (failure code %d)" % (self.cause, self.code)


def version() -> str:
    """The version of the library that was loaded, "MAJOR.MINOR"."""
    text: bytes = _native.codewash_version()
    return text.decode()


def _flag(name: str, value: object, bit: int) -> int:
    if not isinstance(value, bool):
        raise TypeError("%s must be True or False, not %s" % (name, type(value).__name__))
    return bit if value else 0


def _text(name: str, value: object) -> bytes:
    """A string for the library: a str as the file system would encode it (so a name read
    from a directory comes back as its bytes), or bytes as they are; no NUL."""
    if isinstance(value, str):
        encoded = os.fsencode(value)
    elif isinstance(value, bytes):
        encoded = value
    else:
        raise TypeError("%s must be a str, not %s" % (name, type(value).__name__))
    if b"\0" in encoded:
        raise ValueError("%s holds a NUL character" % name)
    return encoded


class _Settings:
    """The options struct and the strings it points at, kept alive together; TypeError or
    ValueError for an option the library could not take."""

    def __init__(self, rblank: bool, upcase: bool, locase: bool, all_codes: bool, lf: bool,
                 ice: bool, format: str, clock: Optional[datetime.datetime],
                 env: Optional[Mapping[str, str]], title: Optional[str],
                 macros: str = "sample") -> None:
        flags = (_flag("rblank", rblank, RBLANK) | _flag("upcase", upcase, UPCASE) |
                 _flag("locase", locase, LOCASE) | _flag("all_codes", all_codes, ALL_CODES) |
                 _flag("lf", lf, LF_ENDS_LINE) | _flag("ice", ice, ICE))
        if not isinstance(format, str):
            raise TypeError("format must be a str, not %s" % type(format).__name__)
        if format not in FORMATS:
            raise ValueError("format must be one of %s, not %r"
                             % (", ".join(map(repr, FORMATS)), format))
        self.options = _library.Options(ctypes.sizeof(_library.Options), flags, FORMATS[format])
        if not isinstance(macros, str):
            raise TypeError("macros must be a str, not %s" % type(macros).__name__)
        if macros not in MACROS:
            raise ValueError("macros must be one of %s, not %r"
                             % (", ".join(map(repr, MACROS)), macros))
        self.options.macros = MACROS[macros]
        if clock is not None:
            if not isinstance(clock, datetime.datetime):
                raise TypeError("clock must be a datetime.datetime, not %s"
                                % type(clock).__name__)
            # Its own fields, whatever its time zone: the codes show a wall clock.
            self.options.date = b"%02d-%02d-%04d" % (clock.month, clock.day, clock.year)
            self.options.time = b"%02d:%02d:%02d" % (clock.hour, clock.minute, clock.second)
        if env is not None:
            if not isinstance(env, Mapping):
                raise TypeError("env must be a mapping, not %s" % type(env).__name__)
            entries: List[Optional[bytes]] = []
            for name, value in env.items():
                encoded = _text("an env name", name)
                if not encoded or b"=" in encoded:
                    raise ValueError("env name %r is empty or holds '='" % name)
                entries.append(encoded + b"=" + _text("env value", value))
            entries.append(None)
            self.environment = (ctypes.c_char_p * len(entries))(*entries)
            self.options.environment = self.environment
        if title is not None:
            self.options.title = _text("title", title)


def _view(data: Buffer) -> memoryview:
    """Any bytes-like object as a flat view of its bytes."""
    if isinstance(data, str):
        raise TypeError("data must be bytes-like, not str: encode the text first")
    try:
        view = memoryview(data)
    except TypeError:
        raise TypeError("data must be bytes-like (bytes, bytearray, memoryview, mmap...), "
                        "not %s" % type(data).__name__) from None
    if not view.c_contiguous:
        view = memoryview(view.tobytes())
    return view.cast("B")


def _pieces(data: Buffer) -> Iterator[Tuple[Union[int, bytes], int]]:
    """Any bytes-like object for the library a piece at a time, as the address of the piece,
    or its bytes, and its size: bytes and writable buffers are read where they are, a
    read-only buffer of another kind is copied a piece at a time."""
    if isinstance(data, bytes):
        base = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p).value or 0
        for at in range(0, len(data), _PIECE):
            yield base + at, min(_PIECE, len(data) - at)
        return
    flat = _view(data)
    if not flat.readonly:
        # Held until the last piece is fed, which keeps the buffer from moving.
        cells = (ctypes.c_char * len(flat)).from_buffer(flat)
        for at in range(0, len(flat), _PIECE):
            yield ctypes.addressof(cells) + at, min(_PIECE, len(flat) - at)
        return
    for at in range(0, len(flat), _PIECE):
        piece = bytes(flat[at:at + _PIECE])
        yield piece, len(piece)


class _Sink:
    """The caller's sink as the library calls it. An exception it raises is kept for the
    call into the library to raise, and ends the stream."""

    def __init__(self, sink: Callable[[bytes], object]) -> None:
        self.sink = sink
        self.raised: Optional[BaseException] = None

    def __call__(self, _: object, data: Any, size: int) -> int:
        try:
            self.sink(ctypes.string_at(data, size))
            return 0
        except BaseException as error:  # handed to the caller, not lost
            self.raised = error
            return 1


class Stripper:
    """One stream: feed() bytes in pieces of any size, finish() at the end; whole lines go to
    `sink`, a callable taking bytes, as soon as they are complete. The options are strip()'s.
    An exception the sink raises ends the stream and comes out of the feed() or finish()
    that called it."""

    _handle = ctypes.c_void_p()  # until the library gives one

    def __init__(self, sink: Callable[[bytes], object], *, rblank: bool = False,
                 upcase: bool = False, locase: bool = False, all_codes: bool = False,
                 lf: bool = False, ice: bool = False, format: Format = "text",
                 clock: Optional[datetime.datetime] = None,
                 env: Optional[Mapping[str, str]] = None, title: Optional[str] = None,
                 macros: Macros = "sample") -> None:
        self._handle = ctypes.c_void_p()
        if not callable(sink):
            raise TypeError("sink must be callable, not %s" % type(sink).__name__)
        self._settings = _Settings(rblank, upcase, locase, all_codes, lf, ice, format, clock, env,
                                   title, macros)
        self._finished = False
        self._take = _Sink(sink)
        self._sink = _library.SINK(self._take)
        self._check(_native.codewash_new_checked(ctypes.byref(self._settings.options),
                                                 self._sink, None, ctypes.byref(self._handle)))

    def _check(self, status: int) -> None:
        raised, self._take.raised = self._take.raised, None
        if raised is not None:
            # The sink has missed output: the stream cannot go on.
            self._finished = True
            raise raised
        if status == OK:
            return
        if status == OUT_OF_MEMORY:
            raise MemoryError("libcodewash ran out of memory")
        if status in (BAD_ARGUMENT, SINK_FAILED):
            raise ValueError(_native.codewash_status_text(status).decode())
        cause: bytes = _native.codewash_error_text(self._handle)
        raise CodewashError(status, cause=cause.decode(errors="backslashreplace"))

    def _stream(self) -> ctypes.c_void_p:
        if not self._handle:
            raise ValueError("the stream is closed")
        if self._finished:
            raise ValueError("the stream has ended")
        return self._handle

    def feed(self, data: Buffer) -> None:
        """Strips the next piece of input, any bytes-like object."""
        handle = self._stream()
        for piece, size in _pieces(data):
            self._check(_native.codewash_feed(handle, piece, size))

    def finish(self) -> None:
        """Ends the input: the last line, even without a line end, goes to the sink, then the
        end of an HTML document."""
        handle = self._stream()
        self._finished = True
        self._check(_native.codewash_finish(handle))

    def close(self) -> None:
        """Frees the stream; later calls raise ValueError."""
        if self._handle:
            _native.codewash_free(self._handle)
            self._handle = ctypes.c_void_p()

    def __enter__(self) -> Stripper:
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __del__(self) -> None:
        self.close()


def strip(data: Buffer, *, rblank: bool = False, upcase: bool = False, locase: bool = False,
          all_codes: bool = False, lf: bool = False, ice: bool = False, format: Format = "text",
          clock: Optional[datetime.datetime] = None, env: Optional[Mapping[str, str]] = None,
          title: Optional[str] = None, macros: Macros = "sample") -> bytes:
    """The whole of `data`, any bytes-like object, stripped.

    rblank drops blank lines; upcase and locase change the case (both: the program's mix);
    all_codes also removes or fills every code the table does not know; lf lets a bare LF end
    a line; format is "text" (CP437 lines ending CR LF), "utf8", "ansi" (UTF-8 with colour
    escapes), "html" (a document titled `title`), "html-fragment", or another board's codes
    as CP437 with CR LF: "pipe", "ctrl-a" or "pcboard"; macros is "sample" (filled with
    sample values), "keep" (left as written) or "map" (the board's own code where it has
    one); ice makes the coloured
    formats' high background bit bright; clock is the date and time the codes show (None: the
    local clock as each line is read); env maps the names @ENV= codes show (None: none, so
    they show nothing; os.environ: the process's).

    Raises CodewashError for a line that cannot be done, with the lines before it, and
    TypeError or ValueError for an option that cannot be."""
    pieces: List[bytes] = []
    with Stripper(pieces.append, rblank=rblank, upcase=upcase, locase=locase,
                  all_codes=all_codes, lf=lf, ice=ice, format=format, clock=clock, env=env,
                  title=title, macros=macros) as stream:
        try:
            stream.feed(data)
            stream.finish()
        except CodewashError as error:
            error.output = b"".join(pieces)
            raise
    return b"".join(pieces)


def report(data: Buffer, *, name: str = "", rblank: bool = False, upcase: bool = False,
           locase: bool = False, all_codes: bool = False, lf: bool = False,
           clock: Optional[datetime.datetime] = None,
           env: Optional[Mapping[str, str]] = None) -> Dict[str, Any]:
    """What `data`, any bytes-like object, held, as the program's --report writes it for the
    file `name`: a dict of the lines read and kept, the codes removed by kind, the code-like
    words left, and whether a Ctrl-Z had bytes after it ending in a SAUCE record. The options
    are strip()'s that count.

    Raises CodewashError for a line that cannot be done, and TypeError or ValueError for an
    option that cannot be."""
    settings = _Settings(rblank, upcase, locase, all_codes, lf, False, "text", clock, env, None)
    named = _text("name", name)
    whole = data if isinstance(data, bytes) else _view(data).tobytes()
    needed = ctypes.c_size_t(0)
    status = _native.codewash_report(ctypes.byref(settings.options), named, whole, len(whole),
                                     None, 0, ctypes.byref(needed))
    out = ctypes.create_string_buffer(needed.value)
    if status == BUFFER_TOO_SMALL:
        status = _native.codewash_report(ctypes.byref(settings.options), named, whole,
                                         len(whole), out, needed.value, ctypes.byref(needed))
    if status == OUT_OF_MEMORY:
        raise MemoryError("libcodewash ran out of memory")
    if status != OK:
        raise CodewashError(status)
    result: Dict[str, Any] = json.loads(out.raw[:needed.value])
    return result
