// The shade picture's data file against the figures it has to show: every
// figure is computed from char_picture/shade_picture.txt and compared with
// its expected value, and the message names each figure that differs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/pictures.h"

namespace {

// The shape the picture must have. The loops below index by these constants rather than by the
// size of the rows, so they rely on ShapeFigures having passed.
constexpr int Width = 166;
constexpr int Height = 66;
constexpr int LevelCount = 25;

// Expected number of cells for each level, indexed by level. The numbers add up to 166 x 66 =
// 10956, and the first 13 of them to 3937, the zeros of the two-level picture; a change here has
// to keep those totals in step.
const int Composition[LevelCount] = {29,  61,  175, 210, 204, 222, 245, 274, 441,
                                     566, 533, 488, 489, 426, 441, 520, 597, 488,
                                     603, 600, 670, 678, 893, 904, 199};

// Both values are kept as text, so counts, percentages, lists and whole rows can share one
// comparison and one message.
struct Figure {
    std::string name;
    std::string expected;
    std::string actual;
};

bool IsShadeCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'o'); }
// Digits give 0 to 9 and letters go on from there: 'a' is 10 and 'o' is 24. It does no checking,
// so the character must have passed IsShadeCharacter; others could index outside the level arrays.
int LevelOf(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }

// The two-level picture by its rule: levels 0 to 12 are "0", 13 to 24 "1".
char MonoOf(char c) { return LevelOf(c) <= 12 ? '0' : '1'; }

// An empty list becomes "none", the expected value of the figures that list offenders.
std::string Join(const std::vector<int> &numbers)
{
    if (numbers.empty())
        return "none";
    std::string text;
    for (int n : numbers)
        text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// A share of pairs in per cent, rounded to one decimal as it is printed.
std::string Share(int count, int total)
{
    char text[16];
    // The 1000.0 keeps the division from being done in integers. For 1 of 3 it gives 333.3,
    // rounded to 333 and printed as 33.3.
    std::snprintf(text, sizeof text, "%.1f", std::round(1000.0 * count / total) / 10.0);
    return text;
}

// Uses no fixed index into the rows, so it can judge input of whatever shape. A row is bad when
// its length is wrong or one of its characters is not a level; its number goes into the list.
std::vector<Figure> ShapeFigures(const std::vector<std::string> &rows)
{
    std::vector<int> badRows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        bool good = rows[r].size() == static_cast<std::size_t>(Width);
        for (char c : rows[r])
            good = good && IsShadeCharacter(c);
        if (!good)
            badRows.push_back(static_cast<int>(r));
    }
    return {
        {"rows", std::to_string(Height), std::to_string(rows.size())},
        {"rows that are not 166 characters of 0-9 and a-o", "none", Join(badRows)},
    };
}

// Lines (rows, or with the picture read sideways, columns) whose cells are all
// alike once turned by the given mapping.
template <typename Cell>
std::vector<int> UniformLines(const std::vector<std::string> &rows, bool columns, Cell cell)
{
    std::vector<int> uniform;
    const int lines = columns ? Width : Height;
    const int length = columns ? Height : Width;
    for (int line = 0; line < lines; ++line) {
        bool alike = true;
        // Compares each cell with the line's first one and stops at the first difference. Equality
        // is tested after the mapping, so levels 3 and 7 differ as shades but are alike under
        // MonoOf.
        for (int k = 1; k < length && alike; ++k) {
            const char first = columns ? rows[0][line] : rows[line][0];
            const char here = columns ? rows[k][line] : rows[line][k];
            alike = cell(here) == cell(first);
        }
        if (alike)
            uniform.push_back(line);
    }
    return uniform;
}

// Needs rows that passed ShapeFigures, since it indexes by the fixed width and height and turns
// characters into array indexes unchecked.
std::vector<Figure> PictureFigures(const std::vector<std::string> &rows)
{
    std::vector<Figure> figures;

    int cells[LevelCount] = {};
    int mono[2] = {};
    for (const std::string &row : rows) {
        for (char c : row) {
            ++cells[LevelOf(c)];
            ++mono[MonoOf(c) - '0'];
        }
    }
    int levelsPresent = 0;
    for (int level = 0; level < LevelCount; ++level) {
        figures.push_back({"cells of level " + std::to_string(level), std::to_string(Composition[level]),
                           std::to_string(cells[level])});
        levelsPresent += cells[level] > 0;
    }
    figures.push_back({"levels that occur", "25", std::to_string(levelsPresent)});

    int horizontalSame = 0, horizontalNear = 0, verticalSame = 0, verticalNear = 0;
    int beside[LevelCount][LevelCount] = {};
    // Equal levels count as both same and near. Different ones are entered in both directions: a 3
    // next to a 4 raises near, beside[3][4] and beside[4][3], so beside[level] holds all the
    // different neighbours of that level.
    auto countPair = [&](char first, char second, int &same, int &near) {
        const int a = LevelOf(first), b = LevelOf(second);
        same += a == b;
        near += std::abs(a - b) <= 1;
        if (a != b) {
            ++beside[a][b];
            ++beside[b][a];
        }
    };
    // Each cell is paired with its right and its lower neighbour only, so no pair is counted
    // twice. The bounds checks leave out the partners past the last column and row.
    for (int r = 0; r < Height; ++r) {
        for (int c = 0; c < Width; ++c) {
            if (c + 1 < Width)
                countPair(rows[r][c], rows[r][c + 1], horizontalSame, horizontalNear);
            if (r + 1 < Height)
                countPair(rows[r][c], rows[r + 1][c], verticalSame, verticalNear);
        }
    }
    // 66 x 165 = 10890 pairs side by side and 65 x 166 = 10790 one above the other.
    const int horizontalPairs = Height * (Width - 1), verticalPairs = (Height - 1) * Width;
    figures.push_back({"horizontal pairs of the same level (%)", "61.8", Share(horizontalSame, horizontalPairs)});
    figures.push_back(
        {"horizontal pairs at most one step apart (%)", "86.5", Share(horizontalNear, horizontalPairs)});
    figures.push_back({"vertical pairs of the same level (%)", "39.6", Share(verticalSame, verticalPairs)});
    figures.push_back({"vertical pairs at most one step apart (%)", "77.8", Share(verticalNear, verticalPairs)});

    // For each level, its most frequent different neighbour must be one step
    // away and beside it strictly more often than any level further away.
    std::vector<int> farNeighbour;
    for (int level = 0; level < LevelCount; ++level) {
        // Highest count for a single level at distance one, and for a single level further off.
        // Levels 0 and 24 have just one neighbour at distance one.
        int oneStep = 0, further = 0;
        for (int other = 0; other < LevelCount; ++other) {
            if (std::abs(other - level) == 1)
                oneStep = std::max(oneStep, beside[level][other]);
            else if (other != level)
                further = std::max(further, beside[level][other]);
        }
        // A tie counts as a failure, and so does a level with no different neighbour at all, where
        // both are 0.
        if (oneStep <= further)
            farNeighbour.push_back(level);
    }
    figures.push_back(
        {"levels whose most frequent different neighbour is not one step away", "none", Join(farNeighbour)});

    // Maps a character to itself, so UniformLines compares the shades as they are.
    auto level = [](char c) { return c; };
    figures.push_back({"uniform rows", "none", Join(UniformLines(rows, false, level))});
    figures.push_back({"uniform columns", "none", Join(UniformLines(rows, true, level))});
    figures.push_back({"uniform rows of the two-level picture", "none", Join(UniformLines(rows, false, MonoOf))});
    figures.push_back(
        {"uniform columns of the two-level picture", "none", Join(UniformLines(rows, true, MonoOf))});

    figures.push_back({"row 0", test_support::kShadeRow0, rows[0]});
    figures.push_back({"row 57", test_support::kShadeRow57, rows[57]});

    auto monoRow = [](const std::string &row) {
        std::string text;
        for (char c : row)
            text += MonoOf(c);
        return text;
    };
    // 3937 + 7019 = 10956, every cell of the picture.
    figures.push_back({"cells 0 of the two-level picture", "3937", std::to_string(mono[0])});
    figures.push_back({"cells 1 of the two-level picture", "7019", std::to_string(mono[1])});
    figures.push_back({"row 0 of the two-level picture", test_support::kMonoRow0, monoRow(rows[0])});
    figures.push_back({"row 57 of the two-level picture", test_support::kMonoRow57, monoRow(rows[57])});
    return figures;
}

// Returns an empty text when all figures match, which the test uses as its sign of success.
std::string Mismatches(const std::vector<Figure> &figures)
{
    std::string text;
    for (const Figure &f : figures)
        if (f.actual != f.expected)
            text += "  " + f.name + ": expected " + f.expected + ", got " + f.actual + "\n";
    return text;
}

// Checks the shape first and adds the picture's figures only if it holds. With a wrong shape the
// message therefore names the shape figures alone.
TEST(ShadePictureFigures, EveryFigureHasItsExpectedValue)
{
    const std::vector<std::string> rows = test_support::ShadePictureRows();
    std::vector<Figure> figures = ShapeFigures(rows);
    // The other figures read every cell, which takes the right shape.
    if (Mismatches(figures).empty()) {
        const std::vector<Figure> picture = PictureFigures(rows);
        figures.insert(figures.end(), picture.begin(), picture.end());
    }
    const std::string mismatches = Mismatches(figures);
    EXPECT_TRUE(mismatches.empty()) << "figures that differ:\n" << mismatches;
}

}  // namespace
