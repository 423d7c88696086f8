#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace codewash {

/// `length` characters of the screen from (row, column) on, along the row.
std::string TextAt(const Screen& screen, int row, int column, std::size_t length);

/// The characters of the whole row.
std::string RowText(const Screen& screen, int row);

/// Every cell, row by row.
std::vector<Cell> Snapshot(const Screen& screen);

}  // namespace codewash
