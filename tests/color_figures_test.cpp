/*
 * Checks the figure calculations for the colour picture, first on the real data file and then on
 * small made-up cases. The file test reads the picture into a grid of attributes and compares its
 * figures with the expected ones. The other tests start from a grid of one attribute, change a few
 * cells and look up single figures by name, so each expected value can be worked out by hand.
 */
#include "color_figures.h"

#include <gtest/gtest.h>

#include <string>

namespace cf = color_figures;

namespace {

std::string Describe(const std::vector<cf::FigureMismatch>& mismatches)
{
    std::string text;
    for (const cf::FigureMismatch& mismatch : mismatches)
        text += mismatch.name + ": expected " + mismatch.expected + ", got " + mismatch.actual + "\n";
    return text;
}

// Computes all figures anew on each call and picks one by its exact name. A misspelt name yields a
// text that matches no expected value, so the test fails instead of passing unnoticed.
std::string FigureOf(const cf::AttributeGrid& grid, const std::string& name)
{
    for (const cf::Figure& figure : cf::ComputeFigures(grid))
        if (figure.name == name)
            return figure.value;
    return "(no such figure)";
}

cf::AttributeGrid UniformGrid(int attribute)
{
    return cf::AttributeGrid(cf::kRows, std::vector<int>(cf::kColumns, attribute));
}

TEST(ColorPictureFile, ShowsEveryExpectedFigure)
{
    cf::AttributeGrid grid = cf::ReadPictureFile(PROJECT_SOURCE_DIR "/color_picture/color_picture.txt");
    std::vector<cf::FigureMismatch> mismatches = cf::CheckFigures(grid);
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " figures differ:\n" << Describe(mismatches);
}

// Pairs of counts sit on either side of a rounding limit: 18 of 37,500 is 0.048 per cent and
// prints "<0.1", while 19 is 0.051 and prints "0.1". Small shares never print as 0, nor near-full
// blocks as 100.
TEST(FigureFormats, RoundAtTheEdgesOfEachPrintedValue)
{
    struct Case {
        std::string printed;
        std::string expected;
    };
    const Case cases[] = {
        // A band of 37,500 cells: 0.05 per cent is 18.75 cells.
        {cf::FormatBandShare(0, 37500), "0"},
        {cf::FormatBandShare(1, 37500), "<0.1"},
        {cf::FormatBandShare(18, 37500), "<0.1"},
        {cf::FormatBandShare(19, 37500), "0.1"},
        {cf::FormatBandShare(37012, 37500), "98.7"},
        {cf::FormatBandShare(37500, 37500), "100.0"},
        // A block of 3,750 cells: 99.5 per cent is 3,731.25 cells.
        {cf::FormatBlockShare(3750, 3750), "100 %"},
        {cf::FormatBlockShare(3749, 3750), ">99 %"},
        {cf::FormatBlockShare(3732, 3750), ">99 %"},
        {cf::FormatBlockShare(3731, 3750), "99 %"},
        {cf::FormatBlockShare(1219, 3825), "32 %"},
        {cf::FormatMean(5115, 51), "100.3"},
        {cf::FormatMean(392, 50), "7.8"},
        {cf::FormatMean(393, 50), "7.9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.printed, c.expected);
    // Only neighbouring equal values form a run, so the last 9 stays apart from the first two.
    EXPECT_EQ(cf::FormatRuns({9, 9, 13, 9}), "9x2 13x1 9x1");
}

// Rows 0 and 1 have two runs each and the other 499 one each: 503. Read as one stream, the two 13s
// meet across the row end, leaving 3 runs.
TEST(ColorFigures, ReadRunsAcrossARowEndAsOneStream)
{
    cf::AttributeGrid grid = UniformGrid(9);
    grid[0][cf::kColumns - 1] = 13;
    grid[1][0] = 13;
    EXPECT_EQ(FigureOf(grid, "runs"), "503");
    EXPECT_EQ(FigureOf(grid, "runs as one stream"), "3");
    EXPECT_EQ(FigureOf(grid, "rows of a single run").substr(0, 6), "2 3 4 ");
    EXPECT_EQ(FigureOf(grid, "distinct rows"), "3");
}

// Row 100 has its span from column 370 to 380, so the 11 at 360 counts as outside it but still
// lies within columns 355-392.
TEST(ColorFigures, TellTheTwoReadingsOfOutsideTheStripApart)
{
    cf::AttributeGrid grid = UniformGrid(9);
    grid[5][360] = 13;  // a row without strip attributes: all of it lies outside its span
    grid[100][370] = 8;
    grid[100][380] = 14;
    grid[100][375] = 11;  // inside the span
    grid[100][360] = 11;  // in the strip's columns, outside the span
    EXPECT_EQ(FigureOf(grid, "rows 0-199 outside each row's span of 8, 12, 14, 15: cells of 13"), "1");
    EXPECT_EQ(FigureOf(grid, "rows 0-199 outside each row's span of 8, 12, 14, 15: cells of 11"), "1");
    EXPECT_EQ(FigureOf(grid, "rows 0-199 outside columns 355-392: cells of 13"), "0");
    EXPECT_EQ(FigureOf(grid, "rows 0-199 outside columns 355-392: cells of 11"), "0");
    EXPECT_EQ(FigureOf(grid, "first row holding 8, 12, 14, 15"), "100");
    EXPECT_EQ(FigureOf(grid, "rows 0-199: columns holding 8, 12, 14, 15"), "370-380");
}

// 13 fills 25 of the block's 50 rows, an exact tie, so both attributes are named.
TEST(ColorFigures, NameEveryLeaderOfATiedBlock)
{
    cf::AttributeGrid grid = UniformGrid(9);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < cf::kBlockColumns; ++c)
            grid[r][c] = 13;
    EXPECT_EQ(FigureOf(grid, "block rows 0-49 x columns 0-74"), "9/13 (50 %)");
    EXPECT_EQ(FigureOf(grid, "block rows 450-500 x columns 0-74"), "9 (100 %)");
}

}  // namespace
