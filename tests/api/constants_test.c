/* Pins every public constant of codewash.h and the options' layout: a renumbered flag or
 * status changes what old programs mean, yet compiles and links without a complaint. Built as
 * strict C99. */
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "codewash.h"

/* Mismatches add up here over the whole run instead of ending it at the first, so one run names
   every value that changed. */
static int failures = 0;

/* Takes both sides as long, so that negative statuses and unsigned sizes go through the same
   signed comparison. */
static void Expect(const char* what, long got, long want) {
  if (got != want) {
    fprintf(stderr, "%s is %ld, must stay %ld\n", what, got, want);
    ++failures;
  }
}

/* #name keeps the spelling of the argument before it is expanded, so a failure prints
   CODEWASH_RBLANK and not 1. */
#define PIN(name, value) Expect(#name, (long)(name), (long)(value))

int main(void) {
  codewash_options options = CODEWASH_OPTIONS_INIT;
  PIN(CODEWASH_RBLANK, 1);
  PIN(CODEWASH_UPCASE, 2);
  PIN(CODEWASH_LOCASE, 4);
  PIN(CODEWASH_ALL_CODES, 8);
  PIN(CODEWASH_LF_ENDS_LINE, 16);
  PIN(CODEWASH_ICE, 32);
  /* 63 is 1+2+4+8+16+32, the six flags pinned above; a flag added to the known set must change
     this sum too. */
  PIN(codewash_known_flags(), 63);
  PIN(CODEWASH_FORMAT_TEXT, 0);
  PIN(CODEWASH_FORMAT_UTF8, 1);
  PIN(CODEWASH_FORMAT_ANSI, 2);
  PIN(CODEWASH_FORMAT_HTML, 3);
  PIN(CODEWASH_FORMAT_HTML_FRAGMENT, 4);
  PIN(CODEWASH_FORMAT_PIPE, 5);
  PIN(CODEWASH_FORMAT_CTRL_A, 6);
  PIN(CODEWASH_FORMAT_PCBOARD, 7);
  PIN(CODEWASH_MACROS_SAMPLE, 0);
  PIN(CODEWASH_MACROS_KEEP, 1);
  PIN(CODEWASH_MACROS_MAP, 2);
  PIN(CODEWASH_OK, 0);
  PIN(CODEWASH_INVALID_CODE, 5);
  PIN(CODEWASH_OUT_OF_MEMORY, 7);
  PIN(CODEWASH_BAD_ARGUMENT, -1);
  PIN(CODEWASH_BUFFER_TOO_SMALL, -2);
  PIN(CODEWASH_SINK_FAILED, -3);
  PIN(CODEWASH_VERSION_NUMBER, CODEWASH_EXPECTED_NUMBER);
  /* The options grow only at their end, and the size comes first. */
  PIN(offsetof(codewash_options, size), 0);
  /* Offsets are sums of sizes, not fixed numbers, so they hold for different pointer widths. With
     8-byte size_t and pointers and 4-byte int, flags is at 8, format at 12 and date at 16. The
     sums leave no room for padding between fields. */
  PIN(offsetof(codewash_options, flags), sizeof(size_t));
  PIN(offsetof(codewash_options, format), sizeof(size_t) + sizeof(int));
  PIN(offsetof(codewash_options, date), sizeof(size_t) + 2 * sizeof(int));
  PIN(offsetof(codewash_options, time), sizeof(size_t) + 2 * sizeof(int) + sizeof(char*));
  PIN(offsetof(codewash_options, environment),
      sizeof(size_t) + 2 * sizeof(int) + 2 * sizeof(char*));
  PIN(offsetof(codewash_options, title), sizeof(size_t) + 2 * sizeof(int) + 3 * sizeof(char*));
  PIN(offsetof(codewash_options, macros), sizeof(size_t) + 2 * sizeof(int) + 4 * sizeof(char*));
  /* With the same sizes macros is at 48 and columns at 52, which brings font, pinned below, to 56. */
  PIN(offsetof(codewash_options, columns), sizeof(size_t) + 3 * sizeof(int) + 4 * sizeof(char*));
  PIN(CODEWASH_COLUMNS_NONE, -1);
  PIN(CODEWASH_FORMAT_PNG, 8);
  PIN(offsetof(codewash_options, font), sizeof(size_t) + 4 * sizeof(int) + 4 * sizeof(char*));
  Expect("CODEWASH_OPTIONS_INIT has no font", options.font == NULL && options.font_size == 0, 1);
  PIN(options.columns, 0);
  PIN(options.size, sizeof(codewash_options));
  PIN(options.macros, CODEWASH_MACROS_SAMPLE);
  PIN(options.flags, 0);
  PIN(options.format, CODEWASH_FORMAT_TEXT);
  Expect("CODEWASH_OPTIONS_INIT's pointers are null",
         options.date == NULL && options.time == NULL && options.environment == NULL &&
             options.title == NULL,
         1);
  /* The function and the header's macro are held to one expected string, so they cannot differ and
     both pass. A mismatch prints strcmp's result, not the two strings. */
  Expect("codewash_version() matches the build",
         strcmp(codewash_version(), CODEWASH_EXPECTED_VERSION), 0);
  Expect("CODEWASH_VERSION_STRING matches the build",
         strcmp(CODEWASH_VERSION_STRING, CODEWASH_EXPECTED_VERSION), 0);
  /* The count itself is not returned, since a system that keeps only the low eight bits of an exit
     status would show 256 failures as success. */
  return failures == 0 ? 0 : 1;
}
