"""A caller of the codewash package as a type checker sees it: the lines marked `wrong` are
the only ones it must refuse."""

import datetime
import mmap
import os

import codewash


def good(data: bytes, mapped: mmap.mmap) -> bytes:
    text: bytes = codewash.strip(data, rblank=True, format="utf8", env=os.environ,
                                 clock=datetime.datetime(1994, 12, 21, 13, 5))
    pieces: list[bytes] = []
    with codewash.Stripper(pieces.append, format="html", title="Files") as stripper:
        stripper.feed(bytearray(data))
        stripper.feed(memoryview(data))
        stripper.feed(mapped)
        stripper.finish()
    try:
        codewash.strip(data)
    except codewash.CodewashError as error:
        code: int = error.code
        cause: str = error.cause
        return error.output + cause.encode() + bytes([code])
    version: str = codewash.version() + codewash.__version__
    lines: int = codewash.report(data, name="FILES.PCB", rblank=True)["lines_in"]
    return text + b"".join(pieces) + version.encode() + bytes([lines])


def wrong(data: bytes) -> None:
    codewash.strip(data, True)  # wrong: options are keywords
    codewash.strip(data, rblank="yes")  # wrong: a flag is a bool
    codewash.strip(data, format="pdf")  # wrong: no such format
    codewash.strip("text")  # wrong: text is not bytes
    codewash.strip(data, clock="12-21-1994")  # wrong: the clock is a datetime
    codewash.strip(data, colour=True)  # wrong: no such option
    codewash.Stripper(data)  # wrong: a sink is callable
    codewash.strip(data).encode()  # wrong: the result is bytes
    codewash.report(data, format="html")  # wrong: a report has no format
