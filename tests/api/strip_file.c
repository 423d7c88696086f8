/* Strips a file through libcodewash the way `codewash -o - FILE` writes it: fed in pieces of
 * 1000 bytes, output to standard output, the status as the exit code, and the process's own
 * environment given for @ENV= codes, as the program reads it, and an HTML page titled as the
 * program titles it.
 *   strip_file [-rblank] [-upcase] [-locase] [-all-codes] [-lf] [-format=utf8|ansi|html]
 *              FILE DATE TIME */
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "codewash.h"

extern char** environ;

static void Write(void* data, const char* bytes, size_t size) {
  fwrite(bytes, 1, size, (FILE*)data);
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
  if (codewash_new(&options, Write, stdout, &stripper) != CODEWASH_OK) return 2;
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
  codewash_free(stripper);
  fclose(input);
  fflush(stdout);
  return (int)status;
}
