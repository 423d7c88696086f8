#pragma once

#include <vector>

#include "platform/terminal_frame.h"

namespace codewash {

/// The changed stretch of one row: columns `first` to `last`, counting from 1.
struct RowChange {
  int row;
  int first;
  int last;
  friend bool operator==(const RowChange&, const RowChange&) = default;
};

/// For each row on which `next` differs from `shown`, from top to bottom, the stretch from
/// its first to its last changed cell; every row whole when nothing is shown yet (null).
/// Cursor moves are no change of cells.
std::vector<RowChange> ChangedRows(const Frame* shown, const Frame& next);

}  // namespace codewash
