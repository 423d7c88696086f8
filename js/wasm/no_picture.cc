// The module draws no pictures: it has no PNG writer, so its C API refuses the png format and
// never reads a font. These stand in for the program's font reading and picture drawing, which
// the module's build leaves out.
#include <optional>
#include <string>
#include <string_view>

#include "codes/cell_picture.h"
#include "codes/screen_font.h"
#include "strings/psf_font.h"

namespace codewash {

std::optional<PsfFile> ReadPsfFile(std::string_view) { return std::nullopt; }

std::optional<PsfFont> Cp437Font(const PsfFile&) { return std::nullopt; }

void CellPicture::AddRow(std::string_view, const Attribute*) {}

void CellPicture::AddRows(const CellPicture&, std::size_t, std::size_t) {}

bool CellPicture::AppendPng(const PsfFont&, int, bool, bool, std::string&) const { return false; }

}  // namespace codewash
