#pragma once

class QTableView;

namespace kvl {

// The record grid's settings: read-only in place, whole rows selected one at a time, fixed row
// heights (so a table of any size costs only the rows on screen) and columns the user can widen.
void configureRecordGrid(QTableView *grid);

// Gives every column a width that fits its heading and the values of the first rows (sampleRows
// at most), between a floor and a ceiling, so a wide value does not crowd the others out. Only
// the sampled rows are read, never the whole table.
void sizeGridColumns(QTableView *grid, int sampleRows = 40);

} // namespace kvl
