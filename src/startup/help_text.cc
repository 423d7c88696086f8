/*
 * Holds the wording for runs that end at the command line: two complete texts and two one-line
 * errors. RunCodewash chooses by the parsed action, before it reads a font or builds a Run. The
 * texts go out through Host::Print with exit code 0, the error lines through Host::Notice with
 * exit code 2. The functions share no state and print nothing themselves; each returns a new
 * string.
 */
#include "startup/help_text.h"

#include "runtime/messages.h"

namespace codewash {

// One raw string literal, so the backslash and the quotes in the text need no escapes, and line
// breaks and indentation are printed exactly as they stand here. A closing parenthesis directly
// followed by a double quote would end the literal, so new wording must not contain that pair. The
// defaults, limits and exit codes are written out by hand: when one changes in the code, this text
// has to change with it.
std::string HelpText() {
  // The text begins right after the opening parenthesis, which keeps a blank line from coming
  // first; the last line break stands before the closing one, so the output ends with a full line.
  return R"(Usage: codewash [OPTION]... FILENAME.EXT[;OPTION[;OPTION]]
  or:  codewash [OPTION]... -d DIR FILE...
  or:  codewash [OPTION]... [-0] --files-from=LIST -d DIR [FILE]...
Strip PCBoard @-codes from a display file. The plain text goes to the work file
Strip.$$$ in the current folder; the input file is only read.

Option words, after ";" in the same argument (quote it: 'BULLET1;RBLANK'):
  RBLANK   drop the lines that are blank once the codes are gone
  UPCASE   turn the lines into capitals
  LOCASE   turn the lines into small letters
  ENCRIPT  translate the file from ASCII to EBCDIC instead of stripping it
  DECRIPT  translate the file from EBCDIC to ASCII instead of stripping it

Options, in front of the file name:
  -h, --help         show this help and exit
  -V, --version      show the version and the licence and exit
  -o, --output=FILE  write the plain text to FILE instead of Strip.$$$; FILE
                     changes only when the run succeeds (a device or pipe
                     is written as it is); "-" sends it to standard output
                     and draws nothing
      --lf           a bare line feed also ends a line (files written on Linux)
      --all-codes    also remove or fill PCBoard codes the table does not know
  -d, --output-dir=DIR
                     many files in one call: every argument is one input, and
                     its output is DIR/<the input's file name>
      --files-from=LIST  with -d: more inputs, one a line in the file LIST
                     ("-": standard input), after the arguments
  -0, --null         the names in LIST end in a NUL byte, not a line end
      --words=WORDS  option words for every file, "," between: RBLANK,UPCASE
  -q, --quiet        no screen and no waits; only errors go to standard error
  -j, --jobs=N       use N threads for big files, or N files at a time with -d
                     (at most 64: more count as 64)
      --format=FORMAT  write the text as FORMAT: text (CP437, CR LF; the
                     default), utf8, ansi (colours as terminal escapes), html
                     (a page), html-fragment (its <pre> alone) or png (a
                     picture of the screen); or in another board's colour
                     codes: pipe (Renegade, Mystic, ENiGMA), ctrl-a
                     (Synchronet) or pcboard (the fewest @X codes); -d adds
                     .txt, .ans, .html, .png, .pip, .msg or .pcb
      --columns=N    wrap lines longer than N cells into the next row, as the
                     caller's screen did: 0 never, auto the SAUCE record's
                     width (else 80); html and png wrap at 80 unless told,
                     text never, the others only when told
      --font=FILE    the PSF font png draws with (default
                     /usr/share/consolefonts/default8x16.psf.gz)
      --nine-dot     png: 9-pixel cells, as the VGA drew them
      --ice[=auto]   a bright background for the high bit, not blink; =auto:
                     as the file's SAUCE record says
      --macros=MODE  what becomes of macros such as @USER@: sample (filled
                     with sample values; the default), keep (left as written)
                     or map (the target board's own code where it has one)
      --report[=FILE]  one JSON line per file on the codes it held and its
                     SAUCE record, to FILE or to standard error
      --             end of the options: what follows is the file name
A long option takes its value after "=" or as the next argument; the optional
FILE of --report comes only after "=". Short options may stand together
(-qo -), and a long name may be cut short while it names one option
(--form=html).

With an option in front, the file name "-" reads standard input (a file named
"-" is then ./-), and a missing file name is an error (exit 2).

The name is read as DOS reads it: letter case does not matter, and one leading
"/" or "\" is dropped. A name that starts with "/" and is not found that way is
taken as an absolute path.

Exit status:
  0      the plain text was written, or the usage screen was shown
  2      an option could not be read, or options came without a file name
  52     the file name "-" was given and standard input is closed
  53     the file was not found
  58     with -d: an output would be an input itself or another input's, or a
         file has the folder's name; a --report file would be an input, an
         output or Strip.$$$
  70     access was still denied after the retries
  75     an output cannot be a file there: it is a folder, or the disk is
         read-only
  76     a folder on the way to the -o file does not exist, or its links loop
  141    the output was closed (a pipe's reader went away)
  128+N  ended by signal N
  other  the failure code of what went wrong (5 a code that cannot be applied,
         61 disk full, 7 out of memory); with -d, that of the first file in
         argument order that failed
)";
}

// Ends in a line break like the help text, as both are passed to Print as they are.
std::string VersionText() {
  // The conversion gives + a std::string to work on; the literals after it are joined into one by
  // the compiler.
  return std::string(kProgramName) +
         "\n"
         "Copyright (c) 2026 The Codewash developers\n"
         "MIT License: free to use, copy, change and share, with NO WARRANTY.\n";
}

// An empty `needs` selects the unknown-option wording: "--foo" gives "codewash: invalid option
// '--foo'; try ...". With `needs` set to "a number", "--jobs" gives "codewash: option '--jobs'
// takes a number; try ...". So `needs` has to be a phrase that reads on after "takes". No line
// break is added at the end.
std::string BadOptionLine(std::string_view option, std::string_view needs) {
  // The views are copied into strings because + does not join a std::string and a string_view
  // before C++26.
  const std::string what = needs.empty()
                               ? "invalid option '" + std::string(option) + "'"
                               : "option '" + std::string(option) + "' takes " + std::string(needs);
  return "codewash: " + what + "; try 'codewash --help' for more information";
}

// Puts `what` in unquoted, so it must be a full phrase of its own; an empty one would leave
// nothing between the colon and the semicolon. RunCodewash uses this line whenever `conflict` is
// filled, and BadOptionLine only when it is empty.
std::string ConflictingOptionsLine(std::string_view what) {
  return "codewash: " + std::string(what) + "; try 'codewash --help' for more information";
}

}  // namespace codewash
