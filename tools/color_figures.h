// The figures that describe the colour picture (counts, shares, runs, the
// middle strip, blocks and given rows), computed from a grid of console
// attributes, and the values the picture has to show.
//
// Every figure is a named text in the form its value is known by, so a
// mismatch prints as the two texts side by side. It serves tests of the
// picture file and of what the program writes to a terminal alike, and the
// tool that makes the picture aims at the same expected values.
#pragma once

#include <string>
#include <vector>

namespace color_figures {

constexpr int kRows = 501;
constexpr int kColumns = 750;
constexpr int kFirstAttribute = 8;  // attributes run from 8 to 15
constexpr int kAttributes = 8;

// Bands of 50 rows, the last one 51; blocks are a band by 75 columns.
constexpr int kBands = 10;
constexpr int kBandRows = 50;
constexpr int kBlocksPerBand = 10;
constexpr int kBlockColumns = 75;
int BandFirstRow(int band);
int BandLastRow(int band);

// The middle strip: in its rows, attributes 8, 12, 14 and 15 stand only in its
// columns.
constexpr int kStripRows = 200;
constexpr int kStripFirstColumn = 355;
constexpr int kStripLastColumn = 392;
bool IsStripAttribute(int attribute);

// [row][column], each an attribute from 8 to 15.
using AttributeGrid = std::vector<std::vector<int>>;

struct Figure {
    std::string name;
    std::string value;
};

struct FigureMismatch {
    std::string name;
    std::string expected;
    std::string actual;
};

// The picture file: one line per row, one hex digit 8-f per cell. Throws
// std::runtime_error when the file is missing or not of that shape.
AttributeGrid ReadPictureFile(const std::string& path);

// All figures of a 501 x 750 grid, in the order of ExpectedFigures().
std::vector<Figure> ComputeFigures(const AttributeGrid& grid);
std::vector<Figure> ExpectedFigures();
// The figures of the grid that differ from the expected ones.
std::vector<FigureMismatch> CheckFigures(const AttributeGrid& grid);

// How the figures print. Shares of a band: "0" for no cell, "<0.1" for under
// 0.05 per cent, else per cent to one decimal. Share of a block's most
// frequent attribute: "100 %" for every cell, ">99 %" from 99.5 per cent, else
// whole per cent. Means to one decimal. A row as its runs: "9x76 13x2 ...".
std::string FormatBandShare(long count, long cells);
std::string FormatBlockShare(long count, long cells);
std::string FormatMean(long total, long count);
std::string FormatRuns(const std::vector<int>& row);

// The expected values, in their printed form.
extern const long kHistogram[kAttributes];  // cells of 8, 9, ..., 15

struct BandFigures {
    const char* shares[kAttributes];  // of 8, 9, ..., 15
    const char* runs_per_row;
};
extern const BandFigures kBandFigures[kBands];

// Most frequent attribute and its share, e.g. "9 (99 %)".
extern const char* const kBlockFigures[kBands][kBlocksPerBand];

struct GivenRow {
    int row;
    const char* runs;  // as FormatRuns prints them
};
extern const std::vector<GivenRow> kGivenRows;

struct RepeatedRow {
    int row;
    int same_as;  // the first row with this sequence
};
extern const std::vector<RepeatedRow> kRepeatedRows;

struct StripSpan {
    int row;
    int first_column;
    int last_column;
};
extern const std::vector<StripSpan> kStripSpans;
extern const int kStripFirstRow;
// Cells of 11 and 13 in the strip's rows outside the strip, whether outside
// means outside each row's span of strip attributes or outside its columns.
extern const long kCellsOf11OutsideStrip;
extern const long kCellsOf13OutsideStrip;

extern const long kRuns;
extern const long kStreamRuns;  // runs when a run goes on across a row end
extern const int kMostRunsRow;  // strictly more runs than any other row
extern const int kMostRuns;
extern const std::vector<int> kSingleRunRows;
extern const long kDistinctRows;

}  // namespace color_figures
