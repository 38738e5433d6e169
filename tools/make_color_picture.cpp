// make_color_picture: writes a colour picture file (one hex digit 8-f per cell,
// one line per row) whose figures all hold (see tests/color_figures.h).
//
//   make_color_picture <output file>
//
// It works in two stages. The first lays out a scene: every attribute has a
// smooth random field plus a texture field, and a cell takes the attribute,
// among those it may hold, whose field plus a bias is largest. The biases
// per block, band and strip are tuned until blocks and bands come near their
// shares, and the strength of the texture per band until the bands come near
// their runs. The second stage is a local search in which a cell takes the
// attribute of a neighbour, so regions grow and shrink at their edges, with
// every cell that leaves the scene at a small cost; it runs until every
// figure holds, then settles with the figures held. The file is written only
// when the figure library finds every figure as expected. Everything follows
// from one fixed seed.
#include "color_figures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace cf = color_figures;

namespace {

constexpr int kRows = cf::kRows;
constexpr int kColumns = cf::kColumns;
constexpr int kCells = kRows * kColumns;
constexpr int kAttributes = cf::kAttributes;
constexpr int kBlocks = cf::kBands * cf::kBlocksPerBand;
constexpr int kStripBands = cf::kStripRows / cf::kBandRows;
constexpr uint32_t kSeed = 20240501;

// Attributes are held as 0-7 (attribute - 8) throughout.
constexpr int k9 = 1, k11 = 3, k13 = 5;
bool IsStrip(int k) { return cf::IsStripAttribute(k + cf::kFirstAttribute); }

int BandOf(int r) { return std::min(r / cf::kBandRows, cf::kBands - 1); }
int BlockOf(int r, int c) { return BandOf(r) * cf::kBlocksPerBand + c / cf::kBlockColumns; }
int BandRowCount(int band) { return cf::BandLastRow(band) - cf::BandFirstRow(band) + 1; }
bool OutsideStripColumns(int c) { return c < cf::kStripFirstColumn || c > cf::kStripLastColumn; }

double Uniform(std::mt19937& random) { return random() * (1.0 / 4294967296.0); }
int UniformInt(std::mt19937& random, int n) { return int((uint64_t(random()) * uint64_t(n)) >> 32); }

// ---------------------------------------------------------------------------
// What the figures ask for, as ranges of counts.

struct Range {
    long lo, hi;
    long Center() const { return (lo + hi) / 2; }
};

long Outside(long x, Range range) { return x < range.lo ? range.lo - x : x > range.hi ? x - range.hi : 0; }

// The counts out of 0..most that print as `printed`; they form one stretch.
template <typename Format>
Range PrintedRange(const std::string& printed, long most, Format format)
{
    Range range{-1, -1};
    for (long n = 0; n <= most; ++n) {
        if (format(n) == printed) {
            if (range.lo < 0)
                range.lo = n;
            range.hi = n;
        }
    }
    if (range.lo < 0) {
        std::fprintf(stderr, "no count prints as %s\n", printed.c_str());
        std::exit(2);
    }
    return range;
}

struct Targets {
    long histogram[kAttributes];
    Range band[cf::kBands][kAttributes];
    Range band_runs[cf::kBands];
    int dominant[kBlocks];
    Range dominant_count[kBlocks];
    bool whole_block[kBlocks];  // "100 %": the dominant attribute only
};

int ParseAttribute(const char* text) { return std::atoi(text) - cf::kFirstAttribute; }

Targets ReadTargets()
{
    Targets targets;
    for (int k = 0; k < kAttributes; ++k)
        targets.histogram[k] = cf::kHistogram[k];
    for (int band = 0; band < cf::kBands; ++band) {
        long rows = BandRowCount(band);
        long cells = rows * kColumns;
        for (int k = 0; k < kAttributes; ++k)
            targets.band[band][k] = PrintedRange(cf::kBandFigures[band].shares[k], cells,
                                                 [&](long n) { return cf::FormatBandShare(n, cells); });
        targets.band_runs[band] = PrintedRange(cf::kBandFigures[band].runs_per_row, cells,
                                               [&](long n) { return cf::FormatMean(n, rows); });
        for (int block = 0; block < cf::kBlocksPerBand; ++block) {
            int b = band * cf::kBlocksPerBand + block;
            std::string printed = cf::kBlockFigures[band][block];
            size_t open = printed.find(" (");
            std::string share = printed.substr(open + 2, printed.size() - open - 3);
            long block_cells = rows * cf::kBlockColumns;
            targets.dominant[b] = ParseAttribute(printed.c_str());
            targets.dominant_count[b] =
                PrintedRange(share, block_cells, [&](long n) { return cf::FormatBlockShare(n, block_cells); });
            targets.whole_block[b] = share == "100 %";
        }
    }
    return targets;
}

std::vector<int> ParseRuns(const char* runs)
{
    std::vector<int> row;
    int attribute, length, consumed;
    while (std::sscanf(runs, " %dx%d%n", &attribute, &length, &consumed) == 2) {
        row.insert(row.end(), length, attribute - cf::kFirstAttribute);
        runs += consumed;
    }
    return row;
}

// ---------------------------------------------------------------------------
// Where each attribute may stand.

struct Layout {
    std::vector<uint8_t> allowed;  // bit k: attribute k may stand in the cell
    std::vector<bool> given;
    std::vector<int> span_first, span_last;  // strip rows; none where first > last
    std::vector<int> leader;                 // the row whose sequence a row repeats, else itself
    std::vector<std::vector<int>> group;     // leader -> its rows
    bool InSpan(int r, int c) const { return r < cf::kStripRows && c >= span_first[r] && c <= span_last[r]; }
};

// The span of strip attributes in each strip row: a thin mast from row 12,
// broken by the two blank rows 19 and 20, that opens into a tower by row 50,
// holds its width and widens again towards row 199. The required spans and
// given rows are points of it; rows that repeat another row share its span.
void LayOutSpans(Layout& layout)
{
    layout.span_first.assign(cf::kStripRows, kColumns);
    layout.span_last.assign(cf::kStripRows, -1);
    auto set = [&](int r, double first, double last) {
        layout.span_first[r] = int(std::lround(first));
        layout.span_last[r] = int(std::lround(last));
    };
    for (int r = cf::kStripFirstRow; r < cf::kStripRows; ++r) {
        if (r < 19) {
            set(r, 372, 374);
        } else if (r >= 21 && r <= 50) {
            double s = std::pow((r - 21) / 29.0, 1.2);
            set(r, 372 - 11 * s, 374 + 11 * s);
        } else if (r > 50 && r <= 56) {
            double s = (r - 50) / 6.0;
            set(r, 361 + s, 385 - 2 * s);
        } else if (r > 56 && r <= 80) {
            double s = (r - 56) / 24.0;
            set(r, 362 - 2 * s, 383 + 4 * s);
        } else if (r > 80 && r <= 150) {
            set(r, 360, 387);
        } else if (r > 150) {
            double s = std::pow((r - 150) / 49.0, 0.6);
            set(r, 360 - 5 * s, 387 + 5 * s);
        }
    }
    // A row and its repeats, and the rows between them, hold one stretch of
    // the tower that does not change.
    for (const cf::RepeatedRow& repeat : cf::kRepeatedRows) {
        for (int r = repeat.same_as + 1; r <= repeat.row && r < cf::kStripRows; ++r) {
            if (layout.span_first[r] <= layout.span_last[r]) {
                layout.span_first[r] = layout.span_first[repeat.same_as];
                layout.span_last[r] = layout.span_last[repeat.same_as];
            }
        }
    }
    for (const cf::StripSpan& span : cf::kStripSpans) {
        if (layout.span_first[span.row] != span.first_column || layout.span_last[span.row] != span.last_column) {
            std::fprintf(stderr, "laid-out span of row %d misses the required one\n", span.row);
            std::exit(2);
        }
    }
}

Layout LayOut(const Targets& targets)
{
    Layout layout;
    LayOutSpans(layout);
    layout.leader.resize(kRows);
    for (int r = 0; r < kRows; ++r)
        layout.leader[r] = r;
    for (const cf::RepeatedRow& repeat : cf::kRepeatedRows)
        layout.leader[repeat.row] = repeat.same_as;
    layout.group.resize(kRows);
    for (int r = 0; r < kRows; ++r)
        layout.group[layout.leader[r]].push_back(r);

    layout.allowed.assign(kCells, 0xff);
    layout.given.assign(kCells, false);
    for (int r = 0; r < kRows; ++r) {
        int band = BandOf(r);
        for (int c = 0; c < kColumns; ++c) {
            uint8_t& allowed = layout.allowed[r * kColumns + c];
            for (int k = 0; k < kAttributes; ++k)
                if (targets.band[band][k].hi == 0)
                    allowed &= uint8_t(~(1u << k));
            int b = BlockOf(r, c);
            if (targets.whole_block[b])
                allowed &= uint8_t(1u << targets.dominant[b]);
            if (r < cf::kStripRows) {
                for (int k = 0; k < kAttributes; ++k) {
                    // Strip attributes only in the span, and at both its ends;
                    // the strip's columns beside the span stay plain 9, so
                    // both readings of "outside the strip" count the same.
                    bool end = c == layout.span_first[r] || c == layout.span_last[r];
                    bool keep = layout.InSpan(r, c) ? (IsStrip(k) || !end)
                                                    : (!IsStrip(k) && (OutsideStripColumns(c) || k == k9));
                    if (!keep)
                        allowed &= uint8_t(~(1u << k));
                }
            }
        }
    }
    // Rows that repeat, and those between them, carry the tower alone: a
    // speck of sky beside it would stand in all of them as an upright dash.
    for (const cf::RepeatedRow& repeat : cf::kRepeatedRows)
        for (int r = repeat.same_as; r <= repeat.row && r < cf::kStripRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (!layout.InSpan(r, c))
                    layout.allowed[r * kColumns + c] &= uint8_t(1u << k9);
    for (const cf::GivenRow& given : cf::kGivenRows) {
        std::vector<int> row = ParseRuns(given.runs);
        for (int c = 0; c < kColumns; ++c) {
            int i = given.row * kColumns + c;
            if (!(layout.allowed[i] & (1u << row[c]))) {
                std::fprintf(stderr, "given cell (%d, %d) breaks the layout\n", given.row, c);
                std::exit(2);
            }
            layout.allowed[i] = uint8_t(1u << row[c]);
            layout.given[i] = true;
        }
    }
    for (int i = 0; i < kCells; ++i) {
        if (layout.allowed[i] == 0) {
            std::fprintf(stderr, "no attribute may stand in cell (%d, %d)\n", i / kColumns, i % kColumns);
            std::exit(2);
        }
    }
    return layout;
}

// ---------------------------------------------------------------------------
// The scene.

// Random values on a lattice, smoothly interpolated: a field in [-1, 1] whose
// features are about `row_spacing` rows by `column_spacing` columns.
class ValueNoise {
public:
    ValueNoise(std::mt19937& random, double row_spacing, double column_spacing)
        : row_spacing_(row_spacing), column_spacing_(column_spacing),
          lattice_rows_(int(kRows / row_spacing) + 3), lattice_columns_(int(kColumns / column_spacing) + 3),
          values_(size_t(lattice_rows_) * lattice_columns_)
    {
        for (double& value : values_)
            value = 2 * Uniform(random) - 1;
    }

    double At(int r, int c) const
    {
        double y = r / row_spacing_, x = c / column_spacing_;
        int i = int(y), j = int(x);
        double fy = Smooth(y - i), fx = Smooth(x - j);
        auto v = [&](int a, int b) { return values_[size_t(a) * lattice_columns_ + b]; };
        double top = v(i, j) + (v(i, j + 1) - v(i, j)) * fx;
        double bottom = v(i + 1, j) + (v(i + 1, j + 1) - v(i + 1, j)) * fx;
        return top + (bottom - top) * fy;
    }

private:
    static double Smooth(double t) { return t * t * (3 - 2 * t); }
    double row_spacing_, column_spacing_;
    int lattice_rows_, lattice_columns_;
    std::vector<double> values_;
};

// Where two neighbouring band or block centres share a row or column: the
// lower index and the weight of the upper one.
struct Blend {
    int lower;
    double weight;
};

Blend BlendBetween(double position, const std::vector<double>& centres)
{
    if (position <= centres.front())
        return {0, 0};
    if (position >= centres.back())
        return {int(centres.size()) - 2, 1};
    int i = 0;
    while (centres[i + 1] < position)
        ++i;
    return {i, (position - centres[i]) / (centres[i + 1] - centres[i])};
}

class Scene {
public:
    Scene(const Targets& targets, const Layout& layout, std::mt19937& random)
        : targets_(targets), layout_(layout), smooth_(kAttributes), texture_(kAttributes)
    {
        for (int r = 0; r < kRows; ++r)
            ridge_shape_.push_back(std::exp(-0.5 * std::pow((r - cf::kMostRunsRow) / 5.5, 2)));
        // The texture is made of short horizontal strokes, shorter along the
        // ridge of the most runs (a row of 250 runs has them three cells
        // long), and in the strip's spans of upright ones: the girders of the
        // tower.
        for (int k = 0; k < kAttributes; ++k) {
            ValueNoise broad(random, 30, 55), middle(random, 10, 16), fine(random, 2, 3.5), finer(random, 1.5, 2.2),
                upright(random, 6, 2);
            smooth_[k].resize(kCells);
            texture_[k].resize(kCells);
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c) {
                    int i = r * kColumns + c;
                    smooth_[k][i] = float(0.7 * broad.At(r, c) + 0.3 * middle.At(r, c));
                    double strokes = fine.At(r, c) + (finer.At(r, c) - fine.At(r, c)) * ridge_shape_[r];
                    texture_[k][i] = float(layout.InSpan(r, c) ? upright.At(r, c) : strokes);
                }
            }
        }
        std::vector<double> band_centres, block_centres;
        for (int band = 0; band < cf::kBands; ++band)
            band_centres.push_back((cf::BandFirstRow(band) + cf::BandLastRow(band)) / 2.0);
        for (int block = 0; block < cf::kBlocksPerBand; ++block)
            block_centres.push_back(block * cf::kBlockColumns + (cf::kBlockColumns - 1) / 2.0);
        for (int r = 0; r < kRows; ++r)
            row_blend_.push_back(BlendBetween(r, band_centres));
        for (int c = 0; c < kColumns; ++c)
            column_blend_.push_back(BlendBetween(c, block_centres));
        for (int b = 0; b < kBlocks; ++b)
            for (int k = 0; k < kAttributes; ++k)
                block_bias_[b][k] = k == targets.dominant[b] ? 1.0 : 0.0;
        std::fill_n(&band_bias_[0][0], cf::kBands * kAttributes, 0.0);
        std::fill_n(&strip_bias_[0][0], kStripBands * kAttributes, 0.0);
        std::fill_n(band_texture_, cf::kBands, 0.3);
        SpreadTexture();
        LayOutSourceRows();
        LayOutTower();
        LayOutFades();
        LayOutGuides();
        LayOutStripTargets();
    }

    // Tunes the biases and texture strengths towards the figures.
    void Tune(int rounds)
    {
        for (int round = 0; round < rounds; ++round) {
            Draw();
            double step = 0.6 * std::pow(0.97, round);
            TuneBlocks(step);
            TuneBands(step);
            TuneTexture();
        }
        Draw();
    }

    const std::vector<uint8_t>& Grid() const { return grid_; }

private:
    // The row each row is drawn as: a repeated row as the row it repeats,
    // and so are the rows between them (but for given ones); the search
    // then sets those apart by a few cells. Every other row as itself.
    void LayOutSourceRows()
    {
        source_row_.resize(kRows);
        for (int r = 0; r < kRows; ++r)
            source_row_[r] = layout_.leader[r];
        for (const cf::RepeatedRow& repeat : cf::kRepeatedRows)
            for (int r = repeat.same_as + 1; r < repeat.row; ++r)
                if (!layout_.given[r * kColumns] && layout_.leader[r] == r)
                    source_row_[r] = repeat.same_as;
    }

    // Below the strip the tower goes on widening, through the given row 260
    // (grey from column 337 to 409), into the broad base that the middle
    // blocks show down to row 349. Inside it the blue gives way, and all
    // the more over the first rows, which go on from the filled spans above.
    void LayOutTower()
    {
        tower_.assign(kCells, 0);
        for (int r = cf::kStripRows; r < 350; ++r) {
            double strength = 1.6 + 2.0 * std::max(0.0, 1 - (r - cf::kStripRows) / 20.0);
            double first, last;
            if (r <= 260) {
                double t = (r - (cf::kStripRows - 1)) / 61.0;
                first = cf::kStripFirstColumn - 18 * t;
                last = cf::kStripLastColumn + 17 * t;
            } else {
                double t = (r - 260) / 89.0;
                first = 337 - 37 * t;
                last = 409 + 41 * t;
            }
            for (int c = int(std::lround(first)); c <= int(std::lround(last)); ++c)
                tower_[r * kColumns + c] = float(strength);
        }
    }

    // Outside the strip's spans, an attribute fades out over a few cells
    // towards where the figures forbid it (a band without it, a block of one
    // attribute, the strip's rows outside its columns), so that regions
    // thin out there instead of ending at a straight band or block edge.
    // The blue ground is left alone.
    void LayOutFades()
    {
        const int reach = 10;
        const double strength = 1.5;
        fade_.assign(kAttributes, std::vector<float>(kCells, 0));
        for (int k = 0; k < kAttributes; ++k) {
            if (k == k9)
                continue;
            std::vector<int> distance(kCells, reach + 1);
            std::vector<int> queue;
            for (int r = 0; r < kRows; ++r) {
                for (int c = 0; c < kColumns; ++c) {
                    int b = BlockOf(r, c);
                    bool forbidden = targets_.band[BandOf(r)][k].hi == 0 ||
                                     (targets_.whole_block[b] && targets_.dominant[b] != k) ||
                                     (r < cf::kStripRows && IsStrip(k) && OutsideStripColumns(c));
                    if (forbidden) {
                        distance[r * kColumns + c] = 0;
                        queue.push_back(r * kColumns + c);
                    }
                }
            }
            for (size_t head = 0; head < queue.size(); ++head) {
                int i = queue[head], r = i / kColumns, c = i % kColumns;
                const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& step : steps) {
                    int nr = r + step[0], nc = c + step[1];
                    if (nr < 0 || nr >= kRows || nc < 0 || nc >= kColumns)
                        continue;
                    int j = nr * kColumns + nc;
                    if (distance[j] > distance[i] + 1 && distance[i] + 1 <= reach) {
                        distance[j] = distance[i] + 1;
                        queue.push_back(j);
                    }
                }
            }
            for (int i = 0; i < kCells; ++i)
                if (tower_[i] == 0)
                    fade_[k][i] = float(strength * std::max(0.0, 1 - distance[i] / (reach + 1.0)));
        }
    }

    // Rows near a given row lean towards its attributes, so that it sits in
    // the scene instead of crossing it as a line. Not in the strip's spans,
    // where the blank rows 19 and 20 would hollow out the mast.
    void LayOutGuides()
    {
        const int reach = 5;
        const double strength = 1.2;
        guide_.assign(kCells, -1);
        guide_weight_.assign(kCells, 0);
        for (const cf::GivenRow& given : cf::kGivenRows) {
            std::vector<int> row = ParseRuns(given.runs);
            for (int r = std::max(0, given.row - reach); r <= std::min(kRows - 1, given.row + reach); ++r) {
                double weight = strength * (1 - std::abs(r - given.row) / (reach + 1.0));
                for (int c = 0; c < kColumns; ++c) {
                    int i = r * kColumns + c;
                    if (!layout_.InSpan(r, c) && weight > guide_weight_[i]) {
                        guide_[i] = int8_t(row[c]);
                        guide_weight_[i] = float(weight);
                    }
                }
            }
        }
    }

    // What the strip's spans hold per band: all of the band's strip
    // attributes, and what the band's 11 and 13 leave once the cells outside
    // the strip have their share of the required counts. The specks of 13
    // outside are the top band's (its left blocks hold little else), the
    // cyan ones mostly the fourth band's.
    void LayOutStripTargets()
    {
        const double outside_13[kStripBands] = {0.95, 0.02, 0.02, 0.01};
        const double outside_11[kStripBands] = {0, 0.01, 0.1, 0.89};
        for (int band = 0; band < kStripBands; ++band) {
            for (int k = 0; k < kAttributes; ++k)
                strip_target_[band][k] = IsStrip(k) ? targets_.band[band][k].Center() : 0;
            strip_target_[band][k13] = std::max(
                0.0, targets_.band[band][k13].Center() - outside_13[band] * cf::kCellsOf13OutsideStrip);
            strip_target_[band][k11] = std::max(
                0.0, targets_.band[band][k11].Center() - outside_11[band] * cf::kCellsOf11OutsideStrip);
        }
    }

    // How a cell blends the biases of the bands around it. The tower below
    // the strip takes nothing from the strip's bands, whose cells beside the
    // spans are nearly all blue.
    Blend RowBlend(int i) const
    {
        const Blend& rows = row_blend_[i / kColumns];
        if (tower_[i] > 0 && rows.lower < kStripBands)
            return {kStripBands, 0};
        return rows;
    }

    double BandBias(int i, int k) const
    {
        Blend rows = RowBlend(i);
        return band_bias_[rows.lower][k] * (1 - rows.weight) + band_bias_[rows.lower + 1][k] * rows.weight;
    }

    // Below the centre of the strip's last band, that band's bias alone.
    double StripBias(int r, int k) const
    {
        const Blend& rows = row_blend_[r];
        if (rows.lower >= kStripBands - 1)
            return strip_bias_[kStripBands - 1][k];
        return strip_bias_[rows.lower][k] * (1 - rows.weight) + strip_bias_[rows.lower + 1][k] * rows.weight;
    }

    double BlockBias(int i, int k) const
    {
        Blend rows = RowBlend(i);
        const Blend& columns = column_blend_[i % kColumns];
        auto at = [&](int band, int block) { return block_bias_[band * cf::kBlocksPerBand + block][k]; };
        auto across = [&](int band) {
            return at(band, columns.lower) * (1 - columns.weight) + at(band, columns.lower + 1) * columns.weight;
        };
        double upper = across(rows.lower), lower = across(rows.lower + 1);
        return upper * (1 - rows.weight) + lower * rows.weight;
    }

    void Draw()
    {
        grid_.assign(kCells, 0);
        for (int r = 0; r < kRows; ++r) {
            if (source_row_[r] != r)
                continue;
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c;
                bool in_span = layout_.InSpan(r, c);
                int best = -1;
                double best_value = 0;
                for (int k = 0; k < kAttributes; ++k) {
                    if (!(layout_.allowed[i] & (1u << k)))
                        continue;
                    double value = smooth_[k][i] + texture_strength_[r] * texture_[k][i] +
                                   (in_span ? StripBias(r, k)
                                            : BlockBias(i, k) + BandBias(i, k) - fade_[k][i] -
                                                  (k == k9 ? tower_[i] : 0)) +
                                   (guide_[i] == k ? guide_weight_[i] : 0);
                    if (best < 0 || value > best_value) {
                        best = k;
                        best_value = value;
                    }
                }
                grid_[i] = uint8_t(best);
            }
        }
        for (int r = 0; r < kRows; ++r)
            if (source_row_[r] != r)
                std::copy_n(grid_.begin() + source_row_[r] * kColumns, kColumns, grid_.begin() + r * kColumns);
    }

    static double Ratio(double target, double actual) { return std::log((target + 1) / (actual + 1)); }

    // Towards each block's share of its most frequent attribute, and any
    // other attribute that comes close to that one pushed back.
    void TuneBlocks(double step)
    {
        long counts[kBlocks][kAttributes] = {};
        for (int i = 0; i < kCells; ++i)
            ++counts[BlockOf(i / kColumns, i % kColumns)][grid_[i]];
        for (int b = 0; b < kBlocks; ++b) {
            int d = targets_.dominant[b];
            if (targets_.whole_block[b])
                continue;
            block_bias_[b][d] += step * std::clamp(Ratio(targets_.dominant_count[b].Center(), counts[b][d]), -0.5, 0.5);
            for (int k = 0; k < kAttributes; ++k)
                if (k != d && counts[b][k] * 10 > counts[b][d] * 9)
                    block_bias_[b][k] -= step * 0.3;
        }
    }

    // Towards each band's shares, within the strip's spans and outside them.
    void TuneBands(double step)
    {
        double normal[cf::kBands][kAttributes] = {}, strip[cf::kBands][kAttributes] = {};
        for (int i = 0; i < kCells; ++i) {
            int r = i / kColumns;
            (layout_.InSpan(r, i % kColumns) ? strip : normal)[BandOf(r)][grid_[i]] += 1;
        }
        for (int band = 0; band < cf::kBands; ++band) {
            for (int k = 0; k < kAttributes; ++k) {
                double in_strip = band < kStripBands ? strip_target_[band][k] : 0;
                double target = std::max(0.0, targets_.band[band][k].Center() - in_strip);
                band_bias_[band][k] += step * std::clamp(Ratio(target, normal[band][k]), -0.5, 0.5);
                if (band < kStripBands)
                    strip_bias_[band][k] += step * std::clamp(Ratio(in_strip, strip[band][k]), -0.5, 0.5);
            }
        }
    }

    // The texture's strength per band, blended over a few rows at band
    // edges (the bands differ in how busy they are, not only in what they
    // hold, so a wide blend would carry one band's texture into the next),
    // and raised along the ridge around the row of the most runs, which has
    // to be the busiest row of the picture.
    void SpreadTexture()
    {
        const int blend = 6;
        texture_strength_.resize(kRows);
        for (int r = 0; r < kRows; ++r) {
            int band = BandOf(r);
            double strength = band_texture_[band];
            int below = cf::BandFirstRow(band) - r + blend;  // rows into the blend with the band above
            int above = r - cf::BandLastRow(band) + blend;   // rows into the blend with the band below
            if (band > 0 && below > 0)
                strength += (band_texture_[band - 1] - strength) * below / (2.0 * blend + 1);
            else if (band < cf::kBands - 1 && above > 0)
                strength += (band_texture_[band + 1] - strength) * above / (2.0 * blend + 1);
            texture_strength_[r] = strength * (1 + ridge_height_ * ridge_shape_[r]);
        }
    }

    // Towards each band's runs, and the ridge's crest a little short of the
    // most runs, which the search makes exact.
    void TuneTexture()
    {
        std::vector<long> runs(kRows, 1);
        long band_runs[cf::kBands] = {};
        for (int r = 0; r < kRows; ++r) {
            for (int c = 1; c < kColumns; ++c)
                runs[r] += grid_[r * kColumns + c] != grid_[r * kColumns + c - 1];
            band_runs[BandOf(r)] += runs[r];
        }
        for (int band = 0; band < cf::kBands; ++band) {
            double factor = std::pow(double(targets_.band_runs[band].Center()) / band_runs[band], 0.8);
            band_texture_[band] = std::clamp(band_texture_[band] * std::clamp(factor, 0.7, 1.4), 0.02, 8.0);
        }
        double crest = std::pow((cf::kMostRuns - 8.0) / runs[cf::kMostRunsRow], 0.8);
        ridge_height_ = std::clamp(ridge_height_ * std::clamp(crest, 0.8, 1.25), 0.1, 20.0);
        SpreadTexture();
    }

    const Targets& targets_;
    const Layout& layout_;
    std::vector<std::vector<float>> smooth_, texture_;
    std::vector<Blend> row_blend_, column_blend_;
    double block_bias_[kBlocks][kAttributes];
    double band_bias_[cf::kBands][kAttributes];
    double strip_bias_[kStripBands][kAttributes];
    double strip_target_[kStripBands][kAttributes];
    std::vector<std::vector<float>> fade_;
    std::vector<int8_t> guide_;
    std::vector<float> guide_weight_;
    double band_texture_[cf::kBands];
    double ridge_height_ = 1;
    std::vector<double> ridge_shape_;
    std::vector<double> texture_strength_;
    std::vector<int> source_row_;
    std::vector<float> tower_;  // how much the tower below the strip holds back the blue
    std::vector<uint8_t> grid_;
};

// ---------------------------------------------------------------------------
// The local search.

class Search {
public:
    Search(const Targets& targets, const Layout& layout, const std::vector<uint8_t>& scene)
        : targets_(targets), layout_(layout), scene_(scene), grid_(scene)
    {
        std::mt19937_64 random(kSeed);
        for (uint64_t& weight : column_weight_)
            weight = random() | 1;
        for (int b = 0; b < kBlocks; ++b)
            std::fill_n(block_[b], kAttributes, 0);
        for (int band = 0; band < cf::kBands; ++band)
            std::fill_n(band_[band], kAttributes, 0);
        std::fill_n(histogram_, kAttributes, 0);
        row_runs_.assign(kRows, 1);
        row_hash_.assign(kRows, 0);
        std::fill_n(band_runs_, cf::kBands, 0);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                int i = r * kColumns + c, k = grid_[i];
                ++histogram_[k];
                ++band_[BandOf(r)][k];
                ++block_[BlockOf(r, c)][k];
                row_hash_[r] += (k + 1) * column_weight_[c];
                if (c > 0)
                    row_runs_[r] += k != grid_[i - 1];
                if (r < cf::kStripRows && OutsideStripColumns(c)) {
                    outside_11_ += k == k11;
                    outside_13_ += k == k13;
                }
            }
            band_runs_[BandOf(r)] += row_runs_[r];
            total_runs_ += row_runs_[r];
            if (r > 0)
                joins_ += grid_[r * kColumns] == grid_[r * kColumns - 1];
            if (layout_.leader[r] == r && hashes_[row_hash_[r]]++ > 0)
                ++duplicates_;
        }
        for (int i = 0; i < kCells; ++i)
            if (!layout_.given[i] && layout_.leader[i / kColumns] == i / kColumns &&
                (layout_.allowed[i] & (layout_.allowed[i] - 1)))
                free_cells_.push_back(i);
        for (int i = 0; i < kCells; ++i)
            isolated_ += Isolated(i);
        for (int band = 0; band <= cf::kBands; ++band) {
            int first = band == cf::kBands ? kCells : cf::BandFirstRow(band) * kColumns;
            auto begin = std::lower_bound(free_cells_.begin(), free_cells_.end(), first);
            band_free_begin_[band] = int(begin - free_cells_.begin());
        }
        violations_ = CountViolations();
    }

    // Proposes up to `steps` moves at a temperature falling from `hot` to
    // `cold`. Seeking, it stops once every figure holds; holding, it starts
    // there and refuses every move that breaks a figure, so that only what
    // the picture costs as a scene (cells off the scene, lone specks) is
    // annealed. A move is an edge move, or a pair
    // of edge moves that trade two attributes and so keep the histogram (and,
    // when both lie in one band, the band's shares).
    enum class Mode { kSeek, kHold };
    void Run(std::mt19937& random, long steps, double hot, double cold, Mode mode)
    {
        double cooling = std::pow(cold / hot, 1.0 / steps);
        double temperature = hot;
        std::vector<std::pair<int, int>> undo;  // cell, attribute before
        for (long step = 0; step < steps; ++step, temperature *= cooling) {
            // Rows that repeat where no repeat is expected may have no edge
            // to move (a stretch of the tower drawn as one row), and are too
            // few to be drawn often by chance, so their cells get picked on
            // purpose.
            if (step % 65536 == 0)
                FindRepeatedCells();
            bool repeated = !repeated_cells_.empty() && Uniform(random) < 0.05;
            const std::vector<int>& cells = repeated ? repeated_cells_ : free_cells_;
            int i = cells[UniformInt(random, int(cells.size()))];
            // Now and then a cell takes any attribute it may hold, so that an
            // attribute can appear where no neighbour has it, such as a gap
            // inside a filled span.
            int from = grid_[i];
            bool any = repeated || Uniform(random) < 0.02;
            int to = any ? UniformInt(random, kAttributes) : NeighbourAttribute(random, i);
            if (to == from || !(layout_.allowed[i] & (1u << to)))
                continue;
            int partner = -1;
            if (Uniform(random) < 0.5) {
                partner = FindPartner(random, i, to, from);
                if (partner < 0)
                    continue;
            }
            double before = Energy();
            undo.clear();
            ChangeRows(i, to, undo);
            if (partner >= 0)
                ChangeRows(partner, from, undo);
            double rise = Energy() - before;
            bool refused = mode == Mode::kHold && violations_ > 0;
            if (refused || (rise > 0 && Uniform(random) >= std::exp(-rise / temperature))) {
                for (auto change = undo.rbegin(); change != undo.rend(); ++change)
                    Change(change->first, change->second);
            } else if (mode == Mode::kSeek && violations_ == 0) {
                return;
            }
        }
    }

    long Violations() const { return violations_; }
    long Departures() const { return departures_; }
    long Specks() const { return isolated_; }
    const std::vector<uint8_t>& Grid() const { return grid_; }

private:
    static constexpr double kFidelity = 0.15;  // per cell that left the scene
    static constexpr double kSpeck = 0.3;      // per cell unlike all its neighbours

    double Energy() const { return violations_ + kFidelity * departures_ + kSpeck * isolated_; }

    long BlockPenalty(int b) const
    {
        int d = targets_.dominant[b];
        long penalty = Outside(block_[b][d], targets_.dominant_count[b]);
        for (int k = 0; k < kAttributes; ++k)
            if (k != d)
                penalty += std::max(0L, block_[b][k] - block_[b][d] + 1);
        return penalty;
    }

    long RowPenalty(int r) const
    {
        if (r == cf::kMostRunsRow)
            return std::abs(row_runs_[r] - cf::kMostRuns);
        if (std::find(cf::kSingleRunRows.begin(), cf::kSingleRunRows.end(), r) != cf::kSingleRunRows.end())
            return std::abs(row_runs_[r] - 1);
        return std::max(0L, row_runs_[r] - (cf::kMostRuns - 1)) + std::max(0L, 2 - row_runs_[r]);
    }

    long RunTotalsPenalty() const
    {
        return std::abs(total_runs_ - cf::kRuns) + std::abs((total_runs_ - joins_) - cf::kStreamRuns);
    }

    long OutsidePenalty() const
    {
        return std::abs(outside_11_ - cf::kCellsOf11OutsideStrip) + std::abs(outside_13_ - cf::kCellsOf13OutsideStrip);
    }

    long CountViolations() const
    {
        long v = duplicates_ + RunTotalsPenalty() + OutsidePenalty();
        for (int k = 0; k < kAttributes; ++k)
            v += std::abs(histogram_[k] - targets_.histogram[k]);
        for (int band = 0; band < cf::kBands; ++band) {
            v += Outside(band_runs_[band], targets_.band_runs[band]);
            for (int k = 0; k < kAttributes; ++k)
                v += Outside(band_[band][k], targets_.band[band][k]);
        }
        for (int b = 0; b < kBlocks; ++b)
            v += BlockPenalty(b);
        for (int r = 0; r < kRows; ++r)
            v += RowPenalty(r);
        return v;
    }

    // The free cells of rows whose sequence another row has too, the
    // expected repeats aside.
    void FindRepeatedCells()
    {
        repeated_cells_.clear();
        if (duplicates_ == 0)
            return;
        for (int i : free_cells_)
            if (hashes_.at(row_hash_[i / kColumns]) > 1)
                repeated_cells_.push_back(i);
    }

    // The attribute of a random neighbour of cell i. Left and right follow
    // the stream of cells, so the first cell of a row may take the last of the
    // row before, and the other way round; off the grid, the cell's own.
    int NeighbourAttribute(std::mt19937& random, int i) const
    {
        const int offsets[4] = {-kColumns, kColumns, -1, 1};
        int j = i + offsets[UniformInt(random, 4)];
        return j < 0 || j >= kCells ? grid_[i] : grid_[j];
    }

    // A free cell of attribute `from`, away from cell i, with a neighbour of
    // attribute `to` that it may take; half the time in i's band. -1 when a
    // few tries find none.
    int FindPartner(std::mt19937& random, int i, int from, int to) const
    {
        int band = BandOf(i / kColumns);
        bool same_band = Uniform(random) < 0.5;
        int begin = same_band ? band_free_begin_[band] : 0;
        int end = same_band ? band_free_begin_[band + 1] : int(free_cells_.size());
        for (int attempt = 0; attempt < 64; ++attempt) {
            int j = free_cells_[begin + UniformInt(random, end - begin)];
            if (grid_[j] == from && std::abs(j - i) > 1 && (layout_.allowed[j] & (1u << to)) &&
                NeighbourAttribute(random, j) == to)
                return j;
        }
        return -1;
    }

    // Cell i and the cells of the rows that repeat its row take `to`.
    void ChangeRows(int i, int to, std::vector<std::pair<int, int>>& undo)
    {
        int c = i % kColumns;
        for (int row : layout_.group[i / kColumns]) {
            int j = row * kColumns + c;
            undo.emplace_back(j, grid_[j]);
            Change(j, to);
        }
    }

    // Gives cell i the attribute `to`, keeping every count and the energy.
    void Change(int i, int to)
    {
        int r = i / kColumns, c = i % kColumns, band = BandOf(r), b = BlockOf(r, c);
        int from = grid_[i];
        long v = violations_;

        v -= std::abs(histogram_[from] - targets_.histogram[from]) + std::abs(histogram_[to] - targets_.histogram[to]);
        --histogram_[from], ++histogram_[to];
        v += std::abs(histogram_[from] - targets_.histogram[from]) + std::abs(histogram_[to] - targets_.histogram[to]);

        v -= Outside(band_[band][from], targets_.band[band][from]) + Outside(band_[band][to], targets_.band[band][to]);
        --band_[band][from], ++band_[band][to];
        v += Outside(band_[band][from], targets_.band[band][from]) + Outside(band_[band][to], targets_.band[band][to]);

        v -= BlockPenalty(b);
        --block_[b][from], ++block_[b][to];
        v += BlockPenalty(b);

        int runs = 0;
        if (c > 0)
            runs += (grid_[i - 1] != to) - (grid_[i - 1] != from);
        if (c < kColumns - 1)
            runs += (grid_[i + 1] != to) - (grid_[i + 1] != from);
        int joins = 0;
        if (i > 0 && c == 0)
            joins += (grid_[i - 1] == to) - (grid_[i - 1] == from);
        if (i < kCells - 1 && c == kColumns - 1)
            joins += (grid_[i + 1] == to) - (grid_[i + 1] == from);
        if (runs != 0 || joins != 0) {
            v -= RowPenalty(r) + Outside(band_runs_[band], targets_.band_runs[band]) + RunTotalsPenalty();
            row_runs_[r] += runs;
            band_runs_[band] += runs;
            total_runs_ += runs;
            joins_ += joins;
            v += RowPenalty(r) + Outside(band_runs_[band], targets_.band_runs[band]) + RunTotalsPenalty();
        }

        if (r < cf::kStripRows && OutsideStripColumns(c)) {
            v -= OutsidePenalty();
            outside_11_ += (to == k11) - (from == k11);
            outside_13_ += (to == k13) - (from == k13);
            v += OutsidePenalty();
        }

        if (layout_.leader[r] == r) {
            auto old_hash = hashes_.find(row_hash_[r]);
            if (--old_hash->second > 0)
                --duplicates_, --v;
            else
                hashes_.erase(old_hash);
            row_hash_[r] += (uint64_t(to) - uint64_t(from)) * column_weight_[c];
            if (hashes_[row_hash_[r]]++ > 0)
                ++duplicates_, ++v;
        }

        departures_ += (to != scene_[i]) - (from != scene_[i]);
        isolated_ -= IsolatedAround(i);
        grid_[i] = uint8_t(to);
        isolated_ += IsolatedAround(i);
        violations_ = v;
    }

    // Whether cell i differs from all its neighbours: a lone speck.
    bool Isolated(int i) const
    {
        int r = i / kColumns, c = i % kColumns, k = grid_[i];
        return (r == 0 || grid_[i - kColumns] != k) && (r == kRows - 1 || grid_[i + kColumns] != k) &&
               (c == 0 || grid_[i - 1] != k) && (c == kColumns - 1 || grid_[i + 1] != k);
    }

    // Lone specks among cell i and its neighbours.
    int IsolatedAround(int i) const
    {
        int r = i / kColumns, c = i % kColumns;
        return Isolated(i) + (r > 0 && Isolated(i - kColumns)) + (r < kRows - 1 && Isolated(i + kColumns)) +
               (c > 0 && Isolated(i - 1)) + (c < kColumns - 1 && Isolated(i + 1));
    }

    const Targets& targets_;
    const Layout& layout_;
    const std::vector<uint8_t>& scene_;
    std::vector<uint8_t> grid_;
    std::vector<int> free_cells_;           // in ascending order
    std::vector<int> repeated_cells_;
    int band_free_begin_[cf::kBands + 1];  // where each band's free cells begin
    uint64_t column_weight_[kColumns];
    long histogram_[kAttributes];
    long band_[cf::kBands][kAttributes];
    long block_[kBlocks][kAttributes];
    std::vector<long> row_runs_;
    long band_runs_[cf::kBands];
    long total_runs_ = 0, joins_ = 0;
    long outside_11_ = 0, outside_13_ = 0;
    std::vector<uint64_t> row_hash_;
    std::unordered_map<uint64_t, int> hashes_;
    long duplicates_ = 0;
    long departures_ = 0, isolated_ = 0;
    long violations_ = 0;
};

cf::AttributeGrid ToAttributeGrid(const std::vector<uint8_t>& grid)
{
    cf::AttributeGrid attributes(kRows, std::vector<int>(kColumns));
    for (int i = 0; i < kCells; ++i)
        attributes[i / kColumns][i % kColumns] = grid[i] + cf::kFirstAttribute;
    return attributes;
}

bool WritePicture(const std::string& path, const std::vector<uint8_t>& grid)
{
    std::ofstream file(path, std::ios::binary);
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c)
            file << "0123456789abcdef"[grid[r * kColumns + c] + cf::kFirstAttribute];
        file << '\n';
    }
    return bool(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::mt19937 random(kSeed);

    Targets targets = ReadTargets();
    Layout layout = LayOut(targets);
    Scene scene(targets, layout, random);
    scene.Tune(80);
    std::vector<uint8_t> laid_out = scene.Grid();
    std::vector<cf::FigureMismatch> mismatches = cf::CheckFigures(ToAttributeGrid(laid_out));
    std::fprintf(stderr, "%5.1f s  scene laid out, %zu figures differ\n", seconds(), mismatches.size());

    Search search(targets, layout, laid_out);
    std::fprintf(stderr, "%5.1f s  %ld violations\n", seconds(), search.Violations());
    const long kStepsPerRound = 20000000;
    for (int round = 0; round < 40 && search.Violations() > 0; ++round) {
        search.Run(random, kStepsPerRound, 0.3, 0.02, Search::Mode::kSeek);
        std::fprintf(stderr, "%5.1f s  round %d: %ld violations, %ld cells moved from the scene\n", seconds(),
                     round + 1, search.Violations(), search.Departures());
    }
    if (search.Violations() == 0) {
        search.Run(random, 4 * kStepsPerRound, 0.1, 0.01, Search::Mode::kHold);
        std::fprintf(stderr, "%5.1f s  settled: %ld cells moved from the scene, %ld lone specks\n", seconds(),
                     search.Departures(), search.Specks());
    }

    mismatches = cf::CheckFigures(ToAttributeGrid(search.Grid()));
    if (!mismatches.empty()) {
        for (const cf::FigureMismatch& mismatch : mismatches)
            std::fprintf(stderr, "%s: expected %s, got %s\n", mismatch.name.c_str(), mismatch.expected.c_str(),
                         mismatch.actual.c_str());
        std::fprintf(stderr, "%zu figures differ; %s left as it was\n", mismatches.size(), argv[1]);
        return 1;
    }
    if (!WritePicture(argv[1], search.Grid())) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[1]);
        return 2;
    }
    std::fprintf(stderr, "%5.1f s  every figure holds; written to %s\n", seconds(), argv[1]);
    return 0;
}
