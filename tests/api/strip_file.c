/* Strips a file through libcodewash the way `codewash -o - FILE` writes it: fed in pieces of
 * 1000 bytes, output to standard output, the status as the exit code, and the process's own
 * environment given for @ENV= codes, as the program reads it, and an HTML page titled as the
 * program titles it. A failure is named on standard error as the program names it. With
 * -report, writes the report `codewash --report=OUT FILE` writes instead.
 *   strip_file [-rblank] [-upcase] [-locase] [-all-codes] [-lf] [-format=utf8|ansi|html]
 *              [-report] FILE DATE TIME */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "codewash.h"

#if !defined(CODEWASH_VERSION_NUMBER) || CODEWASH_VERSION_NUMBER < 10000
#error "codewash.h names no version number for #if"
#endif

extern char** environ;

/* A write that fails ends the stream. */
static int Write(void* data, const char* bytes, size_t size) {
  return fwrite(bytes, 1, size, (FILE*)data) == size ? 0 : 1;
}

/* The whole of `input` into a block of *size bytes; NULL when there is no memory for it. */
static char* ReadAll(FILE* input, size_t* size) {
  size_t capacity = 65536;
  char* bytes = malloc(capacity);
  size_t got;
  *size = 0;
  while (bytes != NULL && (got = fread(bytes + *size, 1, capacity - *size, input)) > 0) {
    *size += got;
    if (*size == capacity) {
      char* grown = realloc(bytes, capacity *= 2);
      if (grown == NULL) free(bytes);
      bytes = grown;
    }
  }
  return bytes;
}

/* The report of `input`, named `name`, to standard output as the program writes its file. */
static int Report(const codewash_options* options, const char* name, FILE* input) {
  size_t size = 0, needed = 0;
  char* bytes = ReadAll(input, &size);
  char* json;
  codewash_status status;
  if (bytes == NULL) return 2;
  status = codewash_report(options, name, bytes, size, NULL, 0, &needed);
  if (status == CODEWASH_BUFFER_TOO_SMALL) {
    json = malloc(needed);
    if (json == NULL) return 2;
    status = codewash_report(options, name, bytes, size, json, needed, &needed);
    if (status == CODEWASH_OK) {
      fwrite(json, 1, needed, stdout);
      fputs("\r\n", stdout);
    }
    free(json);
  }
  free(bytes);
  return (int)status;
}

int main(int argc, char** argv) {
  codewash_options options = CODEWASH_OPTIONS_INIT;
  codewash_stripper* stripper = NULL;
  char piece[1000];
  static char end[16454];
  size_t got;
  int arg = 1;
  const char* name;
  char title[256];
  char upper[4096];
  int report = 0;
  size_t k;
  FILE* input;
  codewash_status status = CODEWASH_OK;
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (strcmp(argv[arg], "-rblank") == 0)
      options.flags |= CODEWASH_RBLANK;
    else if (strcmp(argv[arg], "-upcase") == 0)
      options.flags |= CODEWASH_UPCASE;
    else if (strcmp(argv[arg], "-locase") == 0)
      options.flags |= CODEWASH_LOCASE;
    else if (strcmp(argv[arg], "-all-codes") == 0)
      options.flags |= CODEWASH_ALL_CODES;
    else if (strcmp(argv[arg], "-lf") == 0)
      options.flags |= CODEWASH_LF_ENDS_LINE;
    else if (strcmp(argv[arg], "-format=utf8") == 0)
      options.format = CODEWASH_FORMAT_UTF8;
    else if (strcmp(argv[arg], "-format=ansi") == 0)
      options.format = CODEWASH_FORMAT_ANSI;
    else if (strcmp(argv[arg], "-format=html") == 0)
      options.format = CODEWASH_FORMAT_HTML;
    else if (strcmp(argv[arg], "-report") == 0)
      report = 1;
    else
      return 2;
  }
  if (argc - arg < 3) return 2;
  options.date = argv[arg + 1];
  options.time = argv[arg + 2];
  options.environment = (const char* const*)environ;
  /* The page is titled as the program titles it: the name without its folders, in capitals
   * as DOS reads it. */
  name = strrchr(argv[arg], '/') ? strrchr(argv[arg], '/') + 1 : argv[arg];
  for (k = 0; name[k] != '\0' && k + 1 < sizeof title; ++k)
    title[k] = (char)toupper((unsigned char)name[k]);
  title[k] = '\0';
  options.title = title;
  input = fopen(argv[arg], "rb");
  if (input == NULL) return 2;
  if (report) {
    /* The report names the file as given, in capitals. */
    for (k = 0; argv[arg][k] != '\0' && k + 1 < sizeof upper; ++k)
      upper[k] = (char)toupper((unsigned char)argv[arg][k]);
    upper[k] = '\0';
    status = Report(&options, upper, input);
    fclose(input);
    return (int)status;
  }
  if (codewash_new_checked(&options, Write, stdout, &stripper) != CODEWASH_OK) return 2;
  /* A file's end, where a SAUCE record titles the page, as the program reads it. */
  if (fseek(input, 0, SEEK_END) == 0) {
    const long size = ftell(input);
    const long from = size > (long)sizeof end ? size - (long)sizeof end : 0;
    if (size >= 0 && fseek(input, from, SEEK_SET) == 0) {
      got = fread(end, 1, (size_t)(size - from), input);
      codewash_input_end(stripper, end, got, (unsigned long long)size);
    }
    rewind(input);
  }
  while (status == CODEWASH_OK && (got = fread(piece, 1, sizeof piece, input)) > 0) {
    status = codewash_feed(stripper, piece, got);
  }
  if (status == CODEWASH_OK) status = codewash_finish(stripper);
  if (status != CODEWASH_OK)
    fprintf(stderr, "codewash: %s: %s\n", argv[arg], codewash_error_text(stripper));
  codewash_free(stripper);
  fclose(input);
  fflush(stdout);
  return (int)status;
}
