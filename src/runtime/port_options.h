#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "strings/output_format.h"
#include "strings/psf_font.h"

namespace codewash {

/// The work file that receives the plain text unless an option names another.
inline constexpr std::string_view kWorkFile = "Strip.$$$";
/// The output name that stands for standard output.
inline constexpr std::string_view kStandardOutput = "-";
/// The input name that stands for standard input, once an option stands in front.
inline constexpr std::string_view kStandardInput = "-";

/// The code of a run refused before it starts: an output or the report file would replace
/// a file the run reads or writes.
inline constexpr int kRefused = 58;

/// --columns: the format's own width (80 for html, none for ansi and utf8), and the width of
/// the SAUCE record (else 80).
inline constexpr int kFormatColumns = -1;
inline constexpr int kColumnsFromSauce = -2;
/// The caller's screen, and the widest --columns takes.
inline constexpr int kScreenColumns = 80;
inline constexpr int kMostColumns = 4096;

/// The font png draws with unless --font names another: Debian's console-data has it.
inline constexpr std::string_view kDefaultFont = "/usr/share/consolefonts/default8x16.psf.gz";

/// What -j may ask for at most, for the threads of one file and for files side by side;
/// --help and the manual say so.
inline constexpr int kMostJobs = 64;

/// What the options in front of the DOS-style command tail ask for. The defaults are the
/// DOS tool's behaviour.
struct PortOptions {
  /// Where the plain text goes; kStandardOutput is standard output.
  std::string output{kWorkFile};
  /// The user named the output: it is theirs, written through a temporary and put in place
  /// only when the run succeeds, or streamed into when it is a device or a pipe.
  bool output_named = false;
  /// A bare LF also ends a line.
  bool lf_ends_line = false;
  /// One more pass removes or fills every PCBoard code the table does not know.
  bool all_codes = false;
  /// Worker threads for big inputs; 0 lets the program choose from the machine.
  int jobs = 0;
  /// How the text is written; anything but kText reads the colours too.
  OutputFormat format = OutputFormat::kText;
  /// What becomes of the macros.
  MacroMode macros = MacroMode::kSample;
  /// The high background bit is a bright background rather than blink.
  bool ice = false;
  /// The input's SAUCE record says whether the high background bit is bright.
  bool ice_auto = false;
  /// The width the coloured formats wrap at, 0 never, or kFormatColumns or kColumnsFromSauce.
  int columns = kFormatColumns;
  /// png: the font file, the font read from it before the run, and 9-pixel cells.
  std::string font_file{kDefaultFont};
  std::shared_ptr<const PsfFont> font;
  bool nine_dot = false;
  /// One JSON line per input on the codes it held: to report_file, or standard error when
  /// that is empty.
  bool report = false;
  std::string report_file;
  /// No screen and no waits, whatever standard output is.
  bool quiet = false;
  /// An option stood in front of the file name: "-" then reads standard input. A DOS-style
  /// command line keeps "-" as a file name.
  bool dash_reads_input = false;
  /// The folder that receives one output per input, named as the input; empty: one input.
  std::string output_dir;
  /// Option words every input gets, after its own, separated by ";".
  std::string words;
};

}  // namespace codewash
