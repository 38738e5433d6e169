/*
 * Reduces a 501 x 750 grid of attributes to an ordered list of named texts and compares it with a
 * second list built from the constant tables. ReadPictureFile produces the grid, ComputeFigures
 * measures it, ExpectedFigures prints the tables, and CheckFigures pairs the two lists by name.
 * Values are compared as text, so the rounding in the Format functions decides how far a count may
 * drift before it is a mismatch. The tables, the name helpers and both list builders therefore
 * have to change together. ComputeFigures settles the grid's shape first, because the counting
 * helpers index without checks of their own.
 */
#include "color_figures.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace color_figures {

// The eight counts add up to 375750, which is 501 x 750, so raising one of them means lowering
// others by the same amount.
const long kHistogram[kAttributes] = {24695, 240984, 37644, 10448, 5664, 811, 36737, 18767};

// These texts are matched character for character with what FormatBandShare and FormatMean return.
// A share stands for a range of counts: "98.7" of the 37500 cells in rows 0-49 is printed by any
// count from 36994 to 37031.
const BandFigures kBandFigures[kBands] = {
    // 8      9       10      11      12     13      14      15        runs per row
    {{"0.4", "98.7", "0", "0", "0.1", "0.5", "0.3", "<0.1"}, "7.8"},        // rows 0-49
    {{"1.1", "97.3", "0", "<0.1", "0.6", "0.2", "0.7", "0.2"}, "11.3"},     // rows 50-99
    {{"2.0", "96.5", "0", "0.2", "0.5", "0.2", "0.5", "0.3"}, "12.7"},      // rows 100-149
    {{"2.3", "94.2", "0", "1.5", "0.5", "0.2", "0.9", "0.4"}, "26.5"},      // rows 150-199
    {{"2.9", "89.4", "0", "2.9", "0.8", "0.1", "1.4", "2.5"}, "40.5"},      // rows 200-249
    {{"5.4", "72.5", "0", "3.3", "0.8", "<0.1", "3.0", "15.0"}, "37.1"},    // rows 250-299
    {{"5.8", "60.7", "3.2", "7.3", "1.7", "0.2", "4.0", "17.2"}, "67.0"},   // rows 300-349
    {{"10.3", "31.1", "21.4", "8.6", "4.0", "0.4", "16.9", "7.2"}, "99.7"}, // rows 350-399
    {{"19.0", "2.3", "50.1", "4.2", "1.4", "0.2", "16.8", "6.1"}, "101.5"}, // rows 400-449
    {{"16.3", "0.1", "25.2", "<0.1", "4.5", "0.2", "52.6", "1.2"}, "100.3"}, // rows 450-500
};

// The first index is the band and the second the block: kBlockFigures[5][2] covers rows 250-299
// and columns 150-224 and reads "15 (77 %)". The spacing and brackets have to be those BlockFigure
// prints.
const char* const kBlockFigures[kBands][kBlocksPerBand] = {
    // columns 0-74, 75-149, ..., 675-749
    {"9 (99 %)", "9 (97 %)", "9 (100 %)", "9 (100 %)", "9 (94 %)", "9 (97 %)", "9 (100 %)", "9 (100 %)", "9 (100 %)", "9 (>99 %)"},
    {"9 (100 %)", "9 (100 %)", "9 (100 %)", "9 (100 %)", "9 (84 %)", "9 (88 %)", "9 (100 %)", "9 (100 %)", "9 (100 %)", "9 (100 %)"},
    {"9 (100 %)", "9 (100 %)", "9 (99 %)", "9 (100 %)", "9 (81 %)", "9 (85 %)", "9 (100 %)", "9 (100 %)", "9 (>99 %)", "9 (>99 %)"},
    {"9 (100 %)", "9 (100 %)", "9 (99 %)", "9 (93 %)", "9 (76 %)", "9 (80 %)", "9 (>99 %)", "9 (98 %)", "9 (98 %)", "9 (>99 %)"},
    {"9 (97 %)", "9 (97 %)", "9 (96 %)", "9 (84 %)", "9 (63 %)", "9 (66 %)", "9 (97 %)", "9 (96 %)", "9 (99 %)", "9 (100 %)"},
    {"9 (92 %)", "9 (64 %)", "15 (77 %)", "9 (81 %)", "9 (36 %)", "9 (46 %)", "9 (98 %)", "9 (90 %)", "9 (97 %)", "9 (97 %)"},
    {"15 (41 %)", "15 (82 %)", "9 (83 %)", "9 (95 %)", "9 (32 %)", "9 (36 %)", "9 (96 %)", "9 (94 %)", "9 (92 %)", "9 (36 %)"},
    {"10 (57 %)", "9 (29 %)", "9 (53 %)", "9 (84 %)", "14 (60 %)", "14 (60 %)", "9 (56 %)", "9 (66 %)", "10 (61 %)", "10 (52 %)"},
    {"10 (78 %)", "10 (74 %)", "10 (86 %)", "10 (39 %)", "8 (39 %)", "8 (36 %)", "14 (35 %)", "10 (69 %)", "10 (74 %)", "8 (65 %)"},
    {"8 (32 %)", "14 (43 %)", "14 (48 %)", "14 (59 %)", "14 (73 %)", "14 (71 %)", "14 (63 %)", "14 (57 %)", "14 (54 %)", "10 (35 %)"},
};

// The lengths in a row have to add up to 750, and the row number is used directly as a grid index.
// The two literals of row 486 are joined by the compiler, so the space that ends the first one is
// what separates its last run from the next.
const std::vector<GivenRow> kGivenRows = {
    {0, "9x76 13x2 9x38 13x1 9x3 13x1 9x1 13x2 9x612 13x1 9x13"},
    {19, "9x750"},
    {20, "9x750"},
    {56, "9x362 8x3 15x1 14x1 12x1 8x3 12x3 13x1 12x2 14x5 8x2 9x366"},
    {260, "9x93 11x3 9x6 11x1 9x78 15x63 9x92 15x1 8x73 15x4 9x336"},
    {486, "8x6 14x2 12x4 14x1 12x2 14x1 10x4 14x1 10x1 8x5 12x6 8x11 12x2 14x4 10x30 8x6 10x1 "
          "14x9 12x1 14x568 10x1 14x30 12x1 10x2 14x3 10x4 8x3 10x39 8x2"},
    {498, "14x750"},
    {499, "14x750"},
    {500, "10x2 14x20 10x1 14x727"},
};

// Keep this in ascending order of row, since ComputeFigures lists repeats as it walks down the
// grid and the whole list is compared as one text. A row points to the earliest equal row, hence
// 30=26 and not 30=27. The seven entries account for 501 - 494 distinct rows.
const std::vector<RepeatedRow> kRepeatedRows = {
    {20, 19}, {21, 18}, {27, 26}, {30, 26}, {32, 26}, {54, 53}, {499, 498},
};

// The row indexes vectors of kStripRows entries in ComputeFigures, so it has to stay below 200.
// Row 199 reaches columns 355 and 392, the full width of the strip.
const std::vector<StripSpan> kStripSpans = {
    {12, 372, 374}, {50, 361, 385}, {150, 360, 387}, {199, 355, 392},
};
const int kStripFirstRow = 12;
const long kCellsOf11OutsideStrip = 611;
const long kCellsOf13OutsideStrip = 149;

const long kRuns = 25315;
const long kStreamRuns = 24926;
const int kMostRunsRow = 470;
const int kMostRuns = 250;
// Ascending order matters here as well, because the rows are compared as one joined text. The same
// rows appear in kGivenRows as a single run of 750.
const std::vector<int> kSingleRunRows = {19, 20, 498, 499};
const long kDistinctRows = 494;

int BandFirstRow(int band) { return band * kBandRows; }

// The last band also takes the row left over after ten bands of 50: band 9 ends at row 500, not
// 499, and so has 51 rows. Code that needs a band's size has to derive it from this function
// instead of using kBandRows.
int BandLastRow(int band) { return band == kBands - 1 ? kRows - 1 : band * kBandRows + kBandRows - 1; }

// Takes the attribute as it stands in the grid, from 8 to 15. A caller that counts attributes from
// 0 has to add kFirstAttribute first.
bool IsStripAttribute(int attribute)
{
    return attribute == 8 || attribute == 12 || attribute == 14 || attribute == 15;
}

// Checks characters, then row length, then row count, so the error names the earliest line that
// does not fit. A row joins the grid only after its checks, which is why grid.size() + 1 is the
// number of the line being read.
AttributeGrid ReadPictureFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error(path + ": cannot be read");
    AttributeGrid grid;
    std::string line;
    while (std::getline(file, line)) {
        std::vector<int> row;
        for (char digit : line) {
            // Upper-case digits, spaces and a carriage return left at the end of a line all end in
            // the exception. A letter maps to its hex value, so 'c' gives 2 + 10 = 12.
            if (digit >= '8' && digit <= '9')
                row.push_back(digit - '0');
            else if (digit >= 'a' && digit <= 'f')
                row.push_back(digit - 'a' + 10);
            else
                throw std::runtime_error(path + ":" + std::to_string(grid.size() + 1) +
                                         ": only the hex digits 8-f may stand in a row");
        }
        // An empty line has no cells and is refused here, so blank lines at the end of the file
        // are errors, while a plain final newline adds no line.
        if (row.size() != kColumns)
            throw std::runtime_error(path + ":" + std::to_string(grid.size() + 1) + ": " +
                                     std::to_string(row.size()) + " cells, expected 750");
        grid.push_back(row);
    }
    if (grid.size() != kRows)
        throw std::runtime_error(path + ": " + std::to_string(grid.size()) + " rows, expected 501");
    return grid;
}

// Rounds numerator / denominator half up, both non-negative.
static long RoundedRatio(long numerator, long denominator)
{
    // Doubling both sides keeps the added half in whole numbers: 5 / 2 becomes (10 + 2) / 4 = 3.
    // The denominator must not be zero.
    return (2 * numerator + denominator) / (2 * denominator);
}

// Prints a count of tenths with one decimal: 78 becomes "7.8" and 5 becomes "0.5". The value must
// not be negative, or the sign would show up in the remainder too.
static std::string Tenths(long tenths)
{
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string FormatBandShare(long count, long cells)
{
    if (count == 0)
        return "0";
    // Tests count / cells < 0.0005 without dividing. In a band of 37500 cells, 1 to 18 cells print
    // as "<0.1" and 19 print as "0.1". The zero case has to come first, since it would pass this
    // test as well.
    if (2000 * count < cells)
        return "<0.1";
    return Tenths(RoundedRatio(1000 * count, cells));
}

std::string FormatBlockShare(long count, long cells)
{
    // The full block has to be tested before the 99.5 per cent limit, which it also meets.
    if (count == cells)
        return "100 %";
    // Without this case, shares from 99.5 per cent up would round to "100 %" although the block
    // holds other attributes. Of 3750 cells, 3732 to 3749 print as ">99 %", while 3731 still
    // prints as "99 %".
    if (200 * count >= 199 * cells)
        return ">99 %";
    return std::to_string(RoundedRatio(100 * count, cells)) + " %";
}

// The mean is rounded in tenths, so count must be above zero. For a band of 50 rows, 388 to 392
// runs all print as "7.8", and 393 print as "7.9".
std::string FormatMean(long total, long count) { return Tenths(RoundedRatio(10 * total, count)); }

// Measures one stretch of equal cells at a time and continues where it ended. The inner loop
// accepts at least the starting cell, so the walk moves on each time; an empty row gives an empty
// text.
std::string FormatRuns(const std::vector<int>& row)
{
    std::string text;
    for (size_t start = 0; start < row.size();) {
        size_t end = start;
        while (end < row.size() && row[end] == row[start])
            ++end;
        if (!text.empty())
            text += ' ';
        text += std::to_string(row[start]) + "x" + std::to_string(end - start);
        start = end;
    }
    return text;
}

static std::string BandName(int band)
{
    return "rows " + std::to_string(BandFirstRow(band)) + "-" + std::to_string(BandLastRow(band));
}

// Band 9 with block 9 becomes "block rows 450-500 x columns 675-749". Both ends are inclusive.
static std::string BlockName(int band, int block)
{
    int first_column = block * kBlockColumns;
    return "block " + BandName(band) + " x columns " + std::to_string(first_column) + "-" +
           std::to_string(first_column + kBlockColumns - 1);
}

static std::string JoinNumbers(const std::vector<int>& numbers)
{
    std::string text;
    for (int number : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(number);
    return text;
}

// A first column beyond the last one is the sign for an empty span, which is how ComputeFigures
// marks a row without strip attributes.
static std::string ColumnRange(int first, int last)
{
    if (first > last)
        return "none";
    return std::to_string(first) + "-" + std::to_string(last);
}

// The figure names and their order are set here once, for both the computed
// and the expected figures.
static const char* const kSizeName = "size";
static std::string HistogramName(int attribute) { return "cells of " + std::to_string(attribute); }
static std::string ShareName(int band, int attribute)
{
    return BandName(band) + ": share of " + std::to_string(attribute);
}
static std::string BandRunsName(int band) { return BandName(band) + ": runs per row"; }
static std::string SpanName(int row) { return "row " + std::to_string(row) + ": span of 8, 12, 14, 15"; }
static std::string GivenRowName(int row) { return "row " + std::to_string(row); }
// The order 11, 13, others is shared with the outside array in ExpectedFigures and with the slots
// of tally in ComputeFigures. Reordering one of them alone would put counts under the wrong name.
static const char* const kOutsideSpanNames[] = {
    "rows 0-199 outside each row's span of 8, 12, 14, 15: cells of 11",
    "rows 0-199 outside each row's span of 8, 12, 14, 15: cells of 13",
    "rows 0-199 outside each row's span of 8, 12, 14, 15: cells other than 9, 11, 13",
};
static const char* const kOutsideColumnsNames[] = {
    "rows 0-199 outside columns 355-392: cells of 11",
    "rows 0-199 outside columns 355-392: cells of 13",
    "rows 0-199 outside columns 355-392: cells other than 9, 11, 13",
};

// Several names are spelled out both here and in ComputeFigures. If one spelling changes alone,
// CheckFigures no longer finds the figure and reports it as "(not computed)".
std::vector<Figure> ExpectedFigures()
{
    std::vector<Figure> figures;
    figures.push_back({kSizeName, "501 x 750"});
    for (int a = 0; a < kAttributes; ++a)
        figures.push_back({HistogramName(kFirstAttribute + a), std::to_string(kHistogram[a])});
    figures.push_back({"cell (0, 0)", "9"});
    figures.push_back({"cell (500, 749)", "14"});

    figures.push_back({"runs", std::to_string(kRuns)});
    // Written out by hand, not derived from kRuns: 25315 / 501 is about 50.53. A change to kRuns
    // may need a new text here.
    figures.push_back({"runs per row", "50.5"});
    figures.push_back({"fewest runs in a row", "1"});
    figures.push_back({"most runs in a row", std::to_string(kMostRuns)});
    figures.push_back({"rows with the most runs", std::to_string(kMostRunsRow)});
    figures.push_back({"rows of a single run", JoinNumbers(kSingleRunRows)});
    figures.push_back({"runs as one stream", std::to_string(kStreamRuns)});
    figures.push_back({"distinct rows", std::to_string(kDistinctRows)});
    std::string repeats;
    for (const RepeatedRow& repeat : kRepeatedRows)
        repeats += (repeats.empty() ? "" : " ") + std::to_string(repeat.row) + "=" + std::to_string(repeat.same_as);
    figures.push_back({"repeated rows", repeats});

    for (int band = 0; band < kBands; ++band) {
        for (int a = 0; a < kAttributes; ++a)
            figures.push_back({ShareName(band, kFirstAttribute + a), kBandFigures[band].shares[a]});
        figures.push_back({BandRunsName(band), kBandFigures[band].runs_per_row});
    }

    figures.push_back({"rows 0-199: columns holding 8, 12, 14, 15",
                       ColumnRange(kStripFirstColumn, kStripLastColumn)});
    figures.push_back({"first row holding 8, 12, 14, 15", std::to_string(kStripFirstRow)});
    for (const StripSpan& span : kStripSpans)
        figures.push_back({SpanName(span.row), ColumnRange(span.first_column, span.last_column)});
    // The same three numbers serve both ways of reading "outside". The zero demands that nothing
    // but 9, 11 and 13 stands there.
    const long outside[] = {kCellsOf11OutsideStrip, kCellsOf13OutsideStrip, 0};
    for (int i = 0; i < 3; ++i)
        figures.push_back({kOutsideSpanNames[i], std::to_string(outside[i])});
    for (int i = 0; i < 3; ++i)
        figures.push_back({kOutsideColumnsNames[i], std::to_string(outside[i])});

    for (int band = 0; band < kBands; ++band)
        for (int block = 0; block < kBlocksPerBand; ++block)
            figures.push_back({BlockName(band, block), kBlockFigures[band][block]});

    for (const GivenRow& given : kGivenRows)
        figures.push_back({GivenRowName(given.row), given.runs});
    return figures;
}

// Starts at one for the first cell and adds one at each change of attribute: 9 9 13 9 gives 3. The
// row must not be empty, as it would still count as one run.
static int RunsOf(const std::vector<int>& row)
{
    int runs = 1;
    for (size_t c = 1; c < row.size(); ++c)
        runs += row[c] != row[c - 1];
    return runs;
}

// Both ends of both ranges are inclusive, hence the + 1 on the end iterator. The ranges are not
// checked against the grid, so callers need a grid of full shape.
static long CountOf(const AttributeGrid& grid, int first_row, int last_row, int first_column, int last_column,
                    int attribute)
{
    long count = 0;
    for (int r = first_row; r <= last_row; ++r)
        count += std::count(grid[r].begin() + first_column, grid[r].begin() + last_column + 1, attribute);
    return count;
}

// The most frequent attribute of a block, and its share; a tie prints all the
// leaders, as "9/13 (50 %)".
static std::string BlockFigure(const AttributeGrid& grid, int band, int block)
{
    int first_column = block * kBlockColumns;
    int last_column = first_column + kBlockColumns - 1;
    long counts[kAttributes] = {};
    for (int a = 0; a < kAttributes; ++a)
        counts[a] = CountOf(grid, BandFirstRow(band), BandLastRow(band), first_column, last_column,
                            kFirstAttribute + a);
    long most = *std::max_element(counts, counts + kAttributes);
    std::string leaders;
    for (int a = 0; a < kAttributes; ++a)
        if (counts[a] == most)
            leaders += (leaders.empty() ? "" : "/") + std::to_string(kFirstAttribute + a);
    // The height comes from the band's own rows, so a block has 3750 cells in most bands and 51 x
    // 75 = 3825 in the last one.
    long cells = long(BandLastRow(band) - BandFirstRow(band) + 1) * kBlockColumns;
    return leaders + " (" + FormatBlockShare(most, cells) + ")";
}

// The order of the sections mirrors ExpectedFigures. Attribute values are not checked here: a
// value outside 8-15 is simply missing from the histogram and the shares.
std::vector<Figure> ComputeFigures(const AttributeGrid& grid)
{
    std::vector<Figure> figures;
    auto full_row = [](const std::vector<int>& row) { return row.size() == kColumns; };
    bool shaped = grid.size() == kRows && std::all_of(grid.begin(), grid.end(), full_row);
    // Everything after this point indexes the grid by kRows and kColumns, so a grid of another
    // shape must leave here with its size as the only figure. The added words keep the text
    // different from "501 x 750" even when only a later row has the wrong length.
    if (!shaped) {
        std::string columns = grid.empty() ? "0" : std::to_string(grid[0].size());
        figures.push_back({kSizeName, std::to_string(grid.size()) + " x " + columns + " or rows of other lengths"});
        return figures;
    }
    figures.push_back({kSizeName, "501 x 750"});
    for (int a = 0; a < kAttributes; ++a)
        figures.push_back({HistogramName(kFirstAttribute + a),
                           std::to_string(CountOf(grid, 0, kRows - 1, 0, kColumns - 1, kFirstAttribute + a))});
    figures.push_back({"cell (0, 0)", std::to_string(grid[0][0])});
    figures.push_back({"cell (500, 749)", std::to_string(grid[kRows - 1][kColumns - 1])});

    // The runs per row are kept because the extremes, the lists of rows and the band means further
    // down all draw on them.
    std::vector<int> runs(kRows);
    long total_runs = 0;
    for (int r = 0; r < kRows; ++r) {
        runs[r] = RunsOf(grid[r]);
        total_runs += runs[r];
    }
    int fewest = *std::min_element(runs.begin(), runs.end());
    int most = *std::max_element(runs.begin(), runs.end());
    std::vector<int> most_rows, single_rows;
    long stream_runs = total_runs;
    for (int r = 0; r < kRows; ++r) {
        if (runs[r] == most)
            most_rows.push_back(r);
        if (runs[r] == 1)
            single_rows.push_back(r);
        // A run that crosses a row end was counted once in each row, so one is taken off per such
        // join. Row 499 continues the 14s of row 498 and joins it; row 500 starts with 10 and does
        // not join row 499. The expected totals differ by 25315 - 24926 = 389 joins.
        if (r > 0 && grid[r][0] == grid[r - 1][kColumns - 1])
            --stream_runs;
    }
    figures.push_back({"runs", std::to_string(total_runs)});
    figures.push_back({"runs per row", FormatMean(total_runs, kRows)});
    figures.push_back({"fewest runs in a row", std::to_string(fewest)});
    figures.push_back({"most runs in a row", std::to_string(most)});
    figures.push_back({"rows with the most runs", JoinNumbers(most_rows)});
    figures.push_back({"rows of a single run", JoinNumbers(single_rows)});
    figures.push_back({"runs as one stream", std::to_string(stream_runs)});

    std::map<std::vector<int>, int> first_row_of;
    std::string repeats;
    for (int r = 0; r < kRows; ++r) {
        // emplace leaves an existing entry alone, so the map keeps the first row of each sequence
        // and a later equal row is reported against that one. The size of the map is then the
        // number of distinct rows.
        auto inserted = first_row_of.emplace(grid[r], r);
        if (!inserted.second)
            repeats += (repeats.empty() ? "" : " ") + std::to_string(r) + "=" + std::to_string(inserted.first->second);
    }
    figures.push_back({"distinct rows", std::to_string(first_row_of.size())});
    figures.push_back({"repeated rows", repeats});

    for (int band = 0; band < kBands; ++band) {
        int first = BandFirstRow(band), last = BandLastRow(band);
        long cells = long(last - first + 1) * kColumns;
        for (int a = 0; a < kAttributes; ++a) {
            long count = CountOf(grid, first, last, 0, kColumns - 1, kFirstAttribute + a);
            figures.push_back({ShareName(band, kFirstAttribute + a), FormatBandShare(count, cells)});
        }
        long band_runs = 0;
        for (int r = first; r <= last; ++r)
            band_runs += runs[r];
        figures.push_back({BandRunsName(band), FormatMean(band_runs, last - first + 1)});
    }

    // The span of a row: from its first to its last cell of a strip attribute.
    std::vector<int> span_first(kStripRows, kColumns), span_last(kStripRows, -1);
    // The starting values describe an empty span, first 750 and last -1. They leave the minimum
    // and maximum over the rows untouched, and a row that keeps them counts as outside over its
    // whole width in the tally below.
    int hull_first = kColumns, hull_last = -1, first_strip_row = -1;
    for (int r = 0; r < kStripRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (IsStripAttribute(grid[r][c])) {
                span_first[r] = std::min(span_first[r], c);
                // Columns are visited from left to right, so the last assignment that happens is
                // the span's right end.
                span_last[r] = c;
            }
        }
        if (span_last[r] >= 0 && first_strip_row < 0)
            first_strip_row = r;
        hull_first = std::min(hull_first, span_first[r]);
        hull_last = std::max(hull_last, span_last[r]);
    }
    figures.push_back({"rows 0-199: columns holding 8, 12, 14, 15", ColumnRange(hull_first, hull_last)});
    figures.push_back(
        {"first row holding 8, 12, 14, 15", first_strip_row < 0 ? "none" : std::to_string(first_strip_row)});
    for (const StripSpan& span : kStripSpans)
        figures.push_back({SpanName(span.row), ColumnRange(span_first[span.row], span_last[span.row])});
    long outside_span[3] = {}, outside_columns[3] = {};
    // Cells of 9 are the background and are left out. Slot 2 collects whatever is not 9, 11 or 13.
    auto tally = [](long* counts, int attribute) {
        if (attribute == 11)
            ++counts[0];
        else if (attribute == 13)
            ++counts[1];
        else if (attribute != 9)
            ++counts[2];
    };
    // The two tests are independent, since a cell can be outside its row's span yet inside columns
    // 355-392, as column 360 of row 12 is. When the spans stay within those columns, equal totals
    // for both readings mean that the cells in between hold only 9.
    for (int r = 0; r < kStripRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c < span_first[r] || c > span_last[r])
                tally(outside_span, grid[r][c]);
            if (c < kStripFirstColumn || c > kStripLastColumn)
                tally(outside_columns, grid[r][c]);
        }
    }
    for (int i = 0; i < 3; ++i)
        figures.push_back({kOutsideSpanNames[i], std::to_string(outside_span[i])});
    for (int i = 0; i < 3; ++i)
        figures.push_back({kOutsideColumnsNames[i], std::to_string(outside_columns[i])});

    for (int band = 0; band < kBands; ++band)
        for (int block = 0; block < kBlocksPerBand; ++block)
            figures.push_back({BlockName(band, block), BlockFigure(grid, band, block)});

    for (const GivenRow& given : kGivenRows)
        figures.push_back({GivenRowName(given.row), FormatRuns(grid[given.row])});
    return figures;
}

// Walks the expected list, so mismatches come out in its order and an empty result means that
// every expected figure holds. A figure that is computed but not expected goes unnoticed.
std::vector<FigureMismatch> CheckFigures(const AttributeGrid& grid)
{
    // Keyed by name, so names must be unique: a second figure with the same name would replace the
    // first.
    std::map<std::string, std::string> actual;
    for (const Figure& figure : ComputeFigures(grid))
        actual[figure.name] = figure.value;
    std::vector<FigureMismatch> mismatches;
    for (const Figure& expected : ExpectedFigures()) {
        auto found = actual.find(expected.name);
        // A grid of the wrong shape yields the size alone, and the remaining expected figures are
        // then reported with this text.
        std::string value = found == actual.end() ? "(not computed)" : found->second;
        if (value != expected.value)
            mismatches.push_back({expected.name, expected.value, value});
    }
    return mismatches;
}

}  // namespace color_figures
