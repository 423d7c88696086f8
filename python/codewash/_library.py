"""Finds libcodewash and declares the C functions the module calls."""

import ctypes
import os
import sys
from typing import List

if sys.platform == "win32":
    NAME = "codewash.dll"
else:
    NAME = "libcodewash.so.0"

HOW_TO_INSTALL = (
    "install the Debian package libcodewash0 (apt install libcodewash0), install a codewash "
    "wheel built with the library inside, or set CODEWASH_LIBRARY to the library's path")


class Options(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t),
        ("flags", ctypes.c_uint),
        ("format", ctypes.c_int),
        ("date", ctypes.c_char_p),
        ("time", ctypes.c_char_p),
        ("environment", ctypes.POINTER(ctypes.c_char_p)),
        ("title", ctypes.c_char_p),
        ("macros", ctypes.c_int),
    ]


# A sink that can fail: 0 when it took the bytes. A Python sink's exception ends the stream.
SINK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ctypes.c_char),
                        ctypes.c_size_t)

_HANDLE = ctypes.c_void_p
_STATUS = ctypes.c_int
# name: (result, arguments)
_FUNCTIONS = {
    "codewash_new_checked": (_STATUS, [ctypes.POINTER(Options), SINK, ctypes.c_void_p,
                                       ctypes.POINTER(_HANDLE)]),
    # Input goes by address or as bytes.
    "codewash_feed": (_STATUS, [_HANDLE, ctypes.c_void_p, ctypes.c_size_t]),
    "codewash_finish": (_STATUS, [_HANDLE]),
    "codewash_free": (None, [_HANDLE]),
    "codewash_error_text": (ctypes.c_char_p, [_HANDLE]),
    "codewash_report": (_STATUS, [ctypes.POINTER(Options), ctypes.c_char_p, ctypes.c_char_p,
                                  ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t,
                                  ctypes.POINTER(ctypes.c_size_t)]),
    "codewash_status_text": (ctypes.c_char_p, [_STATUS]),
    "codewash_version": (ctypes.c_char_p, []),
}


def _candidates() -> List[str]:
    """Where to look, in order: the path the user names, the copy a wheel carries beside this
    file, then the system's loader path."""
    named = os.environ.get("CODEWASH_LIBRARY")
    if named:
        return [named]
    bundled = os.path.join(os.path.dirname(os.path.abspath(__file__)), NAME)
    return ([bundled] if os.path.exists(bundled) else []) + [NAME]


def load() -> ctypes.CDLL:
    """The library with its functions declared; ImportError, saying what to install, when it
    cannot be loaded or lacks a function."""
    failures = []
    for path in _candidates():
        try:
            library = ctypes.CDLL(path)
            break
        except OSError as error:
            failures.append(str(error))
    else:
        raise ImportError("codewash cannot load %s (%s): %s"
                          % (NAME, "; ".join(failures), HOW_TO_INSTALL), name="codewash")
    for function, (result, arguments) in _FUNCTIONS.items():
        try:
            declared = getattr(library, function)
        except AttributeError:
            raise ImportError("%s at %s is older than this codewash module: it lacks %s; %s"
                              % (NAME, path, function, HOW_TO_INSTALL), name="codewash") from None
        declared.restype = result
        declared.argtypes = arguments
    return library
