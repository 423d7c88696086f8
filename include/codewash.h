/* libcodewash: PCBoard display files with @-codes in, plain text out.
 *
 * The same line core as the codewash program, without its screen, files or threads. C99 and
 * C++. A stripper is one stream: use each from one thread at a time; strippers share
 * nothing, so threads may each run their own. No function throws or calls exit.
 */
#ifndef CODEWASH_H
#define CODEWASH_H

/* The version of this header, "MAJOR.MINOR", as codewash_version() gives the library's. */
#define CODEWASH_VERSION_STRING "1.0"
/* The same version as a number for #if: MAJOR * 10000 + MINOR * 100, so 10000 for "1.0". */
#define CODEWASH_VERSION_NUMBER 10000

#include <stddef.h>

/* On Windows the functions come from codewash.dll; a program that links the library
 * statically defines CODEWASH_STATIC first. */
#if defined(_WIN32) && defined(CODEWASH_BUILDING)
#define CODEWASH_API __declspec(dllexport)
#elif defined(_WIN32) && !defined(CODEWASH_STATIC)
#define CODEWASH_API __declspec(dllimport)
#elif defined(__GNUC__)
#define CODEWASH_API __attribute__((visibility("default")))
#else
#define CODEWASH_API
#endif

#ifdef __cplusplus
#define CODEWASH_NOEXCEPT noexcept
extern "C" {
#else
#define CODEWASH_NOEXCEPT
#endif

/* Bits of codewash_options.flags. The first three are the program's option words. */
typedef enum codewash_flag {
  CODEWASH_RBLANK = 1,        /* drop blank lines */
  CODEWASH_UPCASE = 2,        /* capitals */
  CODEWASH_LOCASE = 4,        /* small letters (with UPCASE: the program's mix of both) */
  CODEWASH_ALL_CODES = 8,     /* also remove or fill every code the table does not know */
  CODEWASH_LF_ENDS_LINE = 16, /* a bare LF ends a line too */
  CODEWASH_ICE = 32           /* coloured formats: the high background bit is bright, not blink */
} codewash_flag;

/* What the output is written as. */
typedef enum codewash_format {
  CODEWASH_FORMAT_TEXT = 0,          /* CP437 lines ending CR LF: the program's work file */
  CODEWASH_FORMAT_UTF8 = 1,          /* the same text as UTF-8, lines ending LF */
  CODEWASH_FORMAT_ANSI = 2,          /* UTF-8 with SGR escapes for the board's colours */
  CODEWASH_FORMAT_HTML = 3,          /* one HTML document, titled codewash_options.title */
  CODEWASH_FORMAT_HTML_FRAGMENT = 4, /* only its <pre>, for a page to embed */
  /* Another board's codes: CP437 lines ending CR LF, the colour carried from line to line. */
  CODEWASH_FORMAT_PIPE = 5,    /* Renegade, Mystic and ENiGMA pipe codes */
  CODEWASH_FORMAT_CTRL_A = 6,  /* Synchronet's Ctrl-A codes */
  CODEWASH_FORMAT_PCBOARD = 7, /* PCBoard's own, the fewest @X codes */
  CODEWASH_FORMAT_PNG = 8      /* a picture of the screen in codewash_options.font */
} codewash_format;

/* What becomes of the macros (@USER@, @SYSDATE@, @POS:nn@ and the rest). */
typedef enum codewash_macros {
  CODEWASH_MACROS_SAMPLE = 0, /* filled with the sample, clock and environment values */
  CODEWASH_MACROS_KEEP = 1,   /* left as written, for a board that fills them itself */
  CODEWASH_MACROS_MAP = 2     /* in pipe and ctrl-a, the board's own code where it has one */
} codewash_macros;

/* Results. 5 and 7 are the program's own failure codes and exit codes. A bad date or time is
 * one of the wrong shape or that no calendar or clock shows. */
typedef enum codewash_status {
  CODEWASH_OK = 0,
  CODEWASH_INVALID_CODE = 5, /* a line's @DELAY: or @POS: code cannot be done */
  CODEWASH_OUT_OF_MEMORY = 7,
  CODEWASH_BAD_ARGUMENT = -1,     /* a null pointer, unknown flag or format, bad date or time */
  CODEWASH_BUFFER_TOO_SMALL = -2, /* codewash_strip: the output needs more room */
  CODEWASH_SINK_FAILED = -3       /* a codewash_checked_sink could not take the output */
} codewash_status;

/* Options. Set `size` to sizeof(codewash_options) (CODEWASH_OPTIONS_INIT does), so that a
 * later library that knows more fields reads only those the caller has. */
typedef struct codewash_options {
  size_t size;
  unsigned int flags;     /* codewash_flag bits */
  codewash_format format; /* CODEWASH_FORMAT_TEXT unless set */
  /* Today as "MM-DD-YYYY", a day of the calendar ("02-30-2020" is refused); NULL: the local
   * clock, read per line. */
  const char* date;
  /* The time of day as "HH:MM:SS", 00:00:00 to 23:59:59; NULL: the local clock. */
  const char* time;
  /* "NAME=value" strings for @ENV= codes, ended by a NULL pointer. NULL: none, so every
   * @ENV= code shows nothing. The program reads its own environment; a library does not. */
  const char* const* environment;
  const char* title; /* CODEWASH_FORMAT_HTML's title; NULL: none */
  /* Added after title: a caller whose size ends before it gets CODEWASH_MACROS_SAMPLE. */
  codewash_macros macros;
  /* Added after macros; a caller whose size ends before them gets 0 and no font.
   * Every format but text wraps a line longer than this many cells into the next row, as the
   * caller's 80-column screen did. 0: the format's own (80 for the HTML formats and PNG, none
   * for the others); CODEWASH_COLUMNS_NONE: never; at most 4096. */
  int columns;
  /* CODEWASH_FORMAT_PNG's font: the bytes of a PSF1 or PSF2 file, gzipped or not, 8 pixels
   * wide with every glyph of code page 437, as the program's --font reads them. */
  const void* font;
  size_t font_size;
} codewash_options;

#define CODEWASH_COLUMNS_NONE (-1)

#define CODEWASH_OPTIONS_INIT                                                  \
  {                                                                            \
    sizeof(codewash_options), 0, CODEWASH_FORMAT_TEXT, NULL, NULL, NULL, NULL, \
        CODEWASH_MACROS_SAMPLE, 0, NULL, 0                                     \
  }

/* Receives output: `size` bytes of whole lines, one or more, in order. `bytes` is valid only
 * during the call: copy what is to be kept. It must not call back into the same stripper, and
 * a C++ sink must not throw. */
typedef void (*codewash_sink)(void* sink_data, const char* bytes, size_t size);

/* A sink that can fail, as codewash_sink otherwise: it returns 0 when it has taken the bytes,
 * anything else when it could not (a write that failed, an error in a binding's callback).
 * The stream then ends: the call that gave it the bytes and every later feed or finish
 * return CODEWASH_SINK_FAILED, and no more output comes. */
typedef int (*codewash_checked_sink)(void* sink_data, const char* bytes, size_t size);

typedef struct codewash_stripper codewash_stripper;

/* A new stream with `options` (NULL: the defaults) writing to `sink`. The options' strings
 * are copied. On success *stripper is set; free it with codewash_free. */
CODEWASH_API codewash_status codewash_new(const codewash_options* options, codewash_sink sink,
                                          void* sink_data,
                                          codewash_stripper** stripper) CODEWASH_NOEXCEPT;

/* codewash_new with a sink that can fail. */
CODEWASH_API codewash_status codewash_new_checked(const codewash_options* options,
                                                  codewash_checked_sink sink, void* sink_data,
                                                  codewash_stripper** stripper) CODEWASH_NOEXCEPT;

/* Before the first codewash_feed, when the caller can see the whole input (a file): its last
 * `size` bytes (the last 16,454 are enough) and its size in all. A SAUCE record there gives
 * an HTML page its title, in place of options.title, and its author, as the program does.
 * CODEWASH_BAD_ARGUMENT once the input has begun. */
CODEWASH_API codewash_status codewash_input_end(codewash_stripper* stripper, const void* bytes,
                                                size_t size,
                                                unsigned long long input_size) CODEWASH_NOEXCEPT;

/* Feeds the next `size` bytes of input, in pieces of any size. Whole lines go to the sink as
 * soon as they are complete. A Ctrl-Z (byte 26) ends the input: it and all after it are
 * ignored. After a failing line the lines before it have gone to the sink, and this and
 * every later call return the failure's status. */
CODEWASH_API codewash_status codewash_feed(codewash_stripper* stripper, const void* bytes,
                                           size_t size) CODEWASH_NOEXCEPT;

/* Ends the input: the last line, even without a line end, goes to the sink, then the end of
 * an HTML document. Later feeds return CODEWASH_BAD_ARGUMENT. */
CODEWASH_API codewash_status codewash_finish(codewash_stripper* stripper) CODEWASH_NOEXCEPT;

/* Frees a stripper; NULL is allowed. */
CODEWASH_API void codewash_free(codewash_stripper* stripper) CODEWASH_NOEXCEPT;

/* What ended the stream, in the words of the program's failure line: which code failed and
 * why ("position code @POS:1@ stands left of its column"), "out of memory", or that the sink
 * failed; "" while the stream has not failed, and for a NULL stripper. Valid until the
 * stripper is freed. */
CODEWASH_API const char* codewash_error_text(const codewash_stripper* stripper) CODEWASH_NOEXCEPT;

/* The whole input at once into `out`, which holds `capacity` bytes. *out_size is set to the
 * size of the whole output (after a failing line: of the lines before it). When that exceeds
 * `capacity`, `out` holds its first `capacity` bytes and CODEWASH_BUFFER_TOO_SMALL comes back:
 * call again with a buffer of *out_size bytes. `out` may be NULL when `capacity` is 0. */
CODEWASH_API codewash_status codewash_strip(const codewash_options* options, const void* in,
                                            size_t in_size, char* out, size_t capacity,
                                            size_t* out_size) CODEWASH_NOEXCEPT;

/* The report that `codewash --report` writes for the whole input `in` named `name` (NULL:
 * ""): one line of JSON, without a line end, of the lines read and kept, the codes removed by
 * kind, the code-like words left, and whether a Ctrl-Z had bytes after it ending in a SAUCE
 * record. Only the options' flags, date, time and environment matter. Fills `out` as
 * codewash_strip does; after a failing line nothing is written and its status comes back. */
CODEWASH_API codewash_status codewash_report(const codewash_options* options, const char* name,
                                             const void* in, size_t in_size, char* out,
                                             size_t capacity, size_t* out_size) CODEWASH_NOEXCEPT;

/* Every flag this library knows, OR-ed together: a program built against a later header can
 * ask before it sets a flag that an older library would refuse. */
CODEWASH_API codewash_flag codewash_known_flags(void) CODEWASH_NOEXCEPT;

/* A short English text for `status`; never NULL. */
CODEWASH_API const char* codewash_status_text(codewash_status status) CODEWASH_NOEXCEPT;

/* The library's version, "MAJOR.MINOR" as CODEWASH_VERSION_STRING: a program may have been
 * built against an older header than the library it runs with. */
CODEWASH_API const char* codewash_version(void) CODEWASH_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* CODEWASH_H */
