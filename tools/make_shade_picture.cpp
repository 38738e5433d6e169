// make_shade_picture: writes the 25-level picture that shade_picture and
// mono_picture are built from (char_picture/shade_picture.txt).
//
//   make_shade_picture <output file>
//
// The picture has to keep rows 0 and 57 as given, hold exactly the cell count
// of every level, and change its tones from cell to cell as gradually as the
// neighbour figures below say. The tool draws a random scene (clouded tones
// with soft-edged shapes laid over them), bends it to pass through the two
// given rows, cuts it into levels with exactly the wanted counts, and then
// adjusts it by simulated annealing until every figure holds. The annealing
// only swaps two free cells one level apart: the counts stay exact and no
// cell moves more than one level from the tone the scene gave it, so the
// result still reads as the scene.
//
// The output depends only on the seed: the random numbers come from
// std::mt19937, whose sequence the standard fixes, turned into numbers here
// rather than by the std distributions, which differ between libraries.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Width = 166;
constexpr int Height = 66;
constexpr int CellCount = Width * Height;
constexpr int LevelCount = 25;
constexpr int MonoCut = 13;  // levels below are "0" in mono_picture, the rest "1"
constexpr std::uint32_t Seed = 7;
constexpr double Pi = 3.14159265358979323846;

struct FixedRow {
    int row;
    const char *text;
};

const FixedRow FixedRows[] = {
    {0, "77778999aadeeffffedddddddddddccccbbcddddeffgfeeeeeeeeddddeeeefgggggggfffeeeeddccccbcbbbbcccccbbaaa99988777777666666666788766666666777777777779abbbbbbbbbbbccdddeeeffhh"},
    {57, "22223345688699888888449ab9ba8ab96554444355445567bca8766777accbfdej731213jlmnnmklllllllllnonmlj414746hiefdada7788998aac9878878a6744443432343233342323232330322322232121"},
};

const int Composition[LevelCount] = {29,  61,  175, 210, 204, 222, 245, 274, 441,
                                     566, 533, 488, 489, 426, 441, 520, 597, 488,
                                     603, 600, 670, 678, 893, 904, 199};

constexpr int HorizontalPairs = Height * (Width - 1);
constexpr int VerticalPairs = (Height - 1) * Width;

// Pair counts in the middle of the range that rounds to the wanted share
// (61.8 %, 86.5 %, 39.6 %, 77.8 % of 10,890 and 10,790 pairs), and how far the
// annealing may stray from them: well inside the rounding range.
constexpr int HorizontalSameGoal = 6730;
constexpr int HorizontalNearGoal = 9420;
constexpr int VerticalSameGoal = 4273;
constexpr int VerticalNearGoal = 8395;
constexpr int GoalSlack = 2;

// The scene lives in square units, and a console cell is taller than wide:
// row r sits at height 1.7 r, so tones change faster from row to row than
// from column to column. This and the other constants of the scene were
// found by trying: with them the scene as drawn comes within a few per cent
// of every neighbour figure, and the annealing has little to change.
constexpr double RowHeight = 1.7;
constexpr double OctaveFalloff = 0.7;  // a noise octave weighs (spacing / 64) to this power
constexpr int ShapeCount = 140;
constexpr double ShapeAmplitude = 1.0;

// How far the given rows reach into the scene around them: a Gaussian width
// in rows, and how much more blurred (in columns) the row is with each row of
// distance.
constexpr double FixedRowReach = 8.0;
constexpr double BlurPerRow = 2.0;

// The annealing's step budget and temperatures. It is nearly greedy: the
// scene already comes close, and every accepted step adds grain.
constexpr long AnnealingSteps = 5000000;
constexpr double StartTemperature = 0.2;
constexpr double EndTemperature = 0.02;

class Random {
public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    // Uniform in [0, 1) with 53 random bits.
    double Uniform()
    {
        const std::uint64_t high = engine_() >> 5;
        const std::uint64_t low = engine_() >> 6;
        return static_cast<double>((high << 26) | low) * 0x1p-53;
    }

    double Between(double low, double high) { return low + (high - low) * Uniform(); }

    // Box-Muller: one standard normal value.
    double Normal()
    {
        const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
        return radius * std::cos(2.0 * Pi * Uniform());
    }

    // 0 to bound - 1.
    int Below(int bound) { return static_cast<int>((static_cast<std::uint64_t>(engine_()) * bound) >> 32); }

private:
    std::mt19937 engine_;
};

int LevelOf(char c) { return c <= '9' ? c - '0' : c - 'a' + 10; }
char CharacterOf(int level) { return static_cast<char>(level < 10 ? '0' + level : 'a' + level - 10); }

double Smoothstep(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A tilted ellipse that adds its amplitude inside and fades over a narrow rim.
struct Shape {
    double x, y;        // centre
    double rx, ry;      // half axes
    double cosA, sinA;  // tilt
    double amplitude;
};

constexpr double ShapeRim = 0.8;

double ShapeValue(const Shape &s, double x, double y)
{
    const double dx = x - s.x, dy = y - s.y;
    const double u = (dx * s.cosA + dy * s.sinA) / s.rx;
    const double v = (-dx * s.sinA + dy * s.cosA) / s.ry;
    const double distance = std::sqrt(u * u + v * v);  // 1 on the rim
    return s.amplitude * Smoothstep((1.0 - distance) * std::min(s.rx, s.ry) / ShapeRim + 0.5);
}

Shape RandomShape(Random &random)
{
    Shape s;
    s.x = random.Between(-10.0, Width + 10.0);
    s.y = random.Between(-10.0, Height * RowHeight + 10.0);
    s.rx = random.Between(4.0, 24.0);
    s.ry = random.Between(4.0, 24.0);
    const double angle = random.Between(0.0, Pi);
    s.cosA = std::cos(angle);
    s.sinA = std::sin(angle);
    s.amplitude = ShapeAmplitude * random.Normal();
    return s;
}

// Value noise: random values on a square lattice of the given spacing,
// blended smoothly in between.
class LatticeNoise {
public:
    LatticeNoise(Random &random, double spacing)
        : spacing_(spacing), columns_(static_cast<int>(Width / spacing) + 3),
          offsetX_(random.Uniform() * spacing), offsetY_(random.Uniform() * spacing)
    {
        const int rows = static_cast<int>(Height * RowHeight / spacing) + 3;
        values_.resize(static_cast<std::size_t>(columns_) * rows);
        for (double &value : values_)
            value = random.Between(-1.0, 1.0);
    }

    double At(double x, double y) const
    {
        const double u = (x + offsetX_) / spacing_, v = (y + offsetY_) / spacing_;
        const int i = static_cast<int>(u), j = static_cast<int>(v);
        const double s = Smoothstep(u - i), t = Smoothstep(v - j);
        const double top = Value(i, j) + s * (Value(i + 1, j) - Value(i, j));
        const double bottom = Value(i, j + 1) + s * (Value(i + 1, j + 1) - Value(i, j + 1));
        return top + t * (bottom - top);
    }

private:
    double Value(int i, int j) const { return values_[static_cast<std::size_t>(j) * columns_ + i]; }

    double spacing_;
    int columns_;
    double offsetX_, offsetY_;
    std::vector<double> values_;
};

// Clouded tones (noise over several scales, the broad ones strongest) with
// shapes laid over them. Only the order of the values matters.
std::vector<double> DrawScene(Random &random)
{
    std::vector<LatticeNoise> octaves;
    std::vector<double> weights;
    for (double spacing = 64.0; spacing >= 2.0; spacing /= 2.0) {
        octaves.emplace_back(random, spacing);
        weights.push_back(std::pow(spacing / 64.0, OctaveFalloff));
    }
    std::vector<Shape> shapes;
    for (int i = 0; i < ShapeCount; ++i)
        shapes.push_back(RandomShape(random));

    std::vector<double> field(CellCount, 0.0);
    for (int r = 0; r < Height; ++r) {
        for (int c = 0; c < Width; ++c) {
            const double x = c, y = r * RowHeight;
            double &value = field[r * Width + c];
            for (std::size_t k = 0; k < octaves.size(); ++k)
                value += weights[k] * octaves[k].At(x, y);
            for (const Shape &s : shapes)
                value += ShapeValue(s, x, y);
        }
    }
    return field;
}

// Cell numbers in the order of their field values, ties by cell number.
std::vector<int> OrderByValue(const std::vector<double> &field, const std::vector<int> &cells)
{
    std::vector<int> order = cells;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return field[a] != field[b] ? field[a] < field[b] : a < b;
    });
    return order;
}

// Replaces every value by its rank turned into a level on a continuous scale,
// each level taking as many ranks as the composition gives it: the scene then
// speaks the units of the given rows.
void SpreadOverLevels(std::vector<double> &field)
{
    std::vector<int> all(CellCount);
    for (int i = 0; i < CellCount; ++i)
        all[i] = i;
    const std::vector<int> order = OrderByValue(field, all);
    int rank = 0;
    for (int level = 0; level < LevelCount; ++level)
        for (int k = 0; k < Composition[level]; ++k, ++rank)
            field[order[rank]] = level - 0.5 + (k + 0.5) / Composition[level];
}

// Smooths a row of values with a Gaussian of the given width (in columns),
// mirrored at the edges.
std::vector<double> SmoothRow(const std::vector<double> &row, double width)
{
    if (width <= 0.0)
        return row;
    std::vector<double> smooth(Width, 0.0);
    const int reach = std::min(static_cast<int>(3.0 * width), Width - 1);
    for (int c = 0; c < Width; ++c) {
        double sum = 0.0, weight = 0.0;
        for (int k = -reach; k <= reach; ++k) {
            int source = c + k;
            if (source < 0)
                source = -source - 1;
            if (source >= Width)
                source = 2 * Width - source - 1;
            const double w = std::exp(-0.5 * k * k / (width * width));
            sum += w * row[source];
            weight += w;
        }
        smooth[c] = sum / weight;
    }
    return smooth;
}

// The correction that makes the scene take the wanted values on the given
// rows, fading with distance from them. The further from its row, the more
// blurred the difference is, so a detail of the row reaches about as far as
// it is wide while its broad tone reaches many rows. Fade and blur are both
// Gaussian in the distance, flat at the row itself, so a given row shows as
// no crease.
std::vector<double> FixedRowCorrection(const std::vector<double> &scene, const std::vector<double> &wanted)
{
    std::vector<double> correction(CellCount, 0.0);
    for (const FixedRow &fixed : FixedRows) {
        std::vector<double> difference(Width);
        for (int c = 0; c < Width; ++c)
            difference[c] = wanted[fixed.row * Width + c] - scene[fixed.row * Width + c];
        for (int r = 0; r < Height; ++r) {
            const double distance = r - fixed.row;
            const double weight = std::exp(-0.5 * distance * distance / (FixedRowReach * FixedRowReach));
            const std::vector<double> blurred = SmoothRow(difference, BlurPerRow * std::abs(distance));
            for (int c = 0; c < Width; ++c)
                correction[r * Width + c] += weight * blurred[c];
        }
    }
    return correction;
}

struct Picture {
    std::vector<int> level;
    std::vector<bool> fixed;
};

// Cuts the field into levels: the given rows keep theirs, the other cells
// take the remaining count of each level in the order of their field values.
// Also gives, for each level, the mean field value of the free cells cut to
// it: the field value that stands for that level.
Picture CutIntoLevels(const std::vector<double> &field, std::array<double, LevelCount> &levelValue)
{
    Picture picture{std::vector<int>(CellCount, 0), std::vector<bool>(CellCount, false)};
    std::array<int, LevelCount> remaining{};
    std::copy(std::begin(Composition), std::end(Composition), remaining.begin());
    for (const FixedRow &fixed : FixedRows) {
        for (int c = 0; c < Width; ++c) {
            const int cell = fixed.row * Width + c;
            picture.level[cell] = LevelOf(fixed.text[c]);
            picture.fixed[cell] = true;
            --remaining[picture.level[cell]];
        }
    }
    std::vector<int> free;
    for (int i = 0; i < CellCount; ++i)
        if (!picture.fixed[i])
            free.push_back(i);
    const std::vector<int> order = OrderByValue(field, free);
    std::size_t next = 0;
    for (int level = 0; level < LevelCount; ++level) {
        double sum = 0.0;
        for (int k = 0; k < remaining[level]; ++k, ++next) {
            sum += field[order[next]];
            picture.level[order[next]] = level;
        }
        levelValue[level] = sum / remaining[level];
    }
    return picture;
}

// Bends the scene to pass through the given rows and cuts it into levels.
// The bend changes how much of each tone the field holds, and the cut then
// shifts every tone to restore the composition, the given rows' neighbours
// with them. So the bend aims the given rows not at their levels but at the
// field values that the cut turns into those levels, found by repeating bend
// and cut until the two agree.
Picture BendAndCut(const std::vector<double> &scene)
{
    std::array<double, LevelCount> levelValue;
    for (int level = 0; level < LevelCount; ++level)
        levelValue[level] = level;
    std::vector<double> wanted(CellCount, 0.0), field(CellCount);
    Picture picture;
    for (int round = 0; round < 12; ++round) {
        for (const FixedRow &fixed : FixedRows)
            for (int c = 0; c < Width; ++c)
                wanted[fixed.row * Width + c] = levelValue[LevelOf(fixed.text[c])];
        const std::vector<double> correction = FixedRowCorrection(scene, wanted);
        for (int i = 0; i < CellCount; ++i)
            field[i] = scene[i] + correction[i];
        picture = CutIntoLevels(field, levelValue);
    }
    return picture;
}

// The counts behind every figure the picture has to meet, kept up to date
// pair by pair.
struct Figures {
    int horizontalSame = 0, horizontalNear = 0, verticalSame = 0, verticalNear = 0;
    // Pairs of two different levels, counted for both of them.
    std::array<std::array<int, LevelCount>, LevelCount> beside{};
    // Cells that are "0" in mono_picture. A line uniform in the 25 levels is
    // uniform in the two as well, so these are all it takes to keep both
    // pictures free of uniform rows and columns.
    std::array<int, Height> rowDark{};
    std::array<int, Width> columnDark{};

    void CountPair(int a, int b, bool horizontal, int sign)
    {
        const int step = std::abs(a - b);
        if (step == 0)
            (horizontal ? horizontalSame : verticalSame) += sign;
        if (step <= 1)
            (horizontal ? horizontalNear : verticalNear) += sign;
        if (step != 0) {
            beside[a][b] += sign;
            beside[b][a] += sign;
        }
    }

    void CountCell(int cell, int level, int sign)
    {
        if (level < MonoCut) {
            rowDark[cell / Width] += sign;
            columnDark[cell % Width] += sign;
        }
    }
};

Figures CountFigures(const std::vector<int> &level)
{
    Figures figures;
    for (int r = 0; r < Height; ++r) {
        for (int c = 0; c < Width; ++c) {
            const int cell = r * Width + c;
            figures.CountCell(cell, level[cell], +1);
            if (c + 1 < Width)
                figures.CountPair(level[cell], level[cell + 1], true, +1);
            if (r + 1 < Height)
                figures.CountPair(level[cell], level[cell + Width], false, +1);
        }
    }
    return figures;
}

// How far the level's most frequent different neighbour is from being one
// step away: 0 once a level one step away is beside it more often than every
// level further away.
int NeighbourFault(const Figures &figures, int level)
{
    int oneStep = 0, further = 0;
    for (int other = 0; other < LevelCount; ++other) {
        const int count = figures.beside[level][other];
        if (std::abs(other - level) == 1)
            oneStep = std::max(oneStep, count);
        else if (other != level)
            further = std::max(further, count);
    }
    return std::max(0, further - oneStep + 1);
}

int UniformLines(const Figures &figures)
{
    int uniform = 0;
    for (int dark : figures.rowDark)
        uniform += dark == 0 || dark == Width;
    for (int dark : figures.columnDark)
        uniform += dark == 0 || dark == Height;
    return uniform;
}

int Miss(int count, int goal) { return std::max(0, std::abs(count - goal) - GoalSlack); }

// Energy of the annealing: how many pairs the counts miss their goals by,
// with the rules that must hold outright weighted far above a single pair.
double PictureEnergy(const Figures &figures, const std::array<int, LevelCount> &neighbourFault)
{
    int faults = UniformLines(figures);
    for (int fault : neighbourFault)
        faults += fault;
    return Miss(figures.horizontalSame, HorizontalSameGoal) + Miss(figures.horizontalNear, HorizontalNearGoal) +
           Miss(figures.verticalSame, VerticalSameGoal) + Miss(figures.verticalNear, VerticalNearGoal) +
           50.0 * faults;
}

class Annealer {
public:
    explicit Annealer(Picture picture) : picture_(std::move(picture)), figures_(CountFigures(picture_.level))
    {
        place_.assign(CellCount, -1);
        for (int cell = 0; cell < CellCount; ++cell) {
            if (picture_.fixed[cell])
                continue;
            std::vector<int> &cells = free_[picture_.level[cell]];
            place_[cell] = static_cast<int>(cells.size());
            cells.push_back(cell);
        }
        for (int level = 0; level < LevelCount; ++level)
            neighbourFault_[level] = NeighbourFault(figures_, level);
        energy_ = PictureEnergy(figures_, neighbourFault_);
    }

    double Energy() const { return energy_; }
    const Picture &Result() const { return picture_; }
    const Figures &Counts() const { return figures_; }

    // Runs until every figure holds or the step budget is spent; returns the
    // number of steps taken.
    long Run(Random &random)
    {
        long step = 0;
        for (; step < AnnealingSteps && energy_ > 0.0; ++step) {
            const double progress = static_cast<double>(step) / AnnealingSteps;
            Step(random, StartTemperature * std::pow(EndTemperature / StartTemperature, progress));
        }
        return step;
    }

private:
    // Tries swapping a random free cell with a free cell one level lighter or
    // darker. A swap that changes nothing is refused too: it would only add
    // grain.
    void Step(Random &random, double temperature)
    {
        const int a = random.Below(CellCount);
        const int otherLevel = picture_.level[a] + (random.Below(2) == 0 ? -1 : 1);
        if (picture_.fixed[a] || otherLevel < 0 || otherLevel >= LevelCount || free_[otherLevel].empty())
            return;
        const int b = free_[otherLevel][random.Below(static_cast<int>(free_[otherLevel].size()))];

        const double before = energy_;
        Swap(a, b);
        const double change = energy_ - before;
        if (change < 0.0 || (change > 0.0 && random.Uniform() < std::exp(-change / temperature)))
            return;
        Swap(a, b);
    }

    // Exchanges the levels of two free cells and brings the counts and the
    // energy up to date.
    void Swap(int a, int b)
    {
        struct Pair {
            int first, second;
            bool horizontal;
            bool operator==(const Pair &o) const { return first == o.first && second == o.second; }
        };
        std::vector<Pair> pairs;
        for (int cell : {a, b}) {
            const int r = cell / Width, c = cell % Width;
            if (c > 0)
                pairs.push_back({cell - 1, cell, true});
            if (c + 1 < Width)
                pairs.push_back({cell, cell + 1, true});
            if (r > 0)
                pairs.push_back({cell - Width, cell, false});
            if (r + 1 < Height)
                pairs.push_back({cell, cell + Width, false});
        }
        // a and b side by side share a pair, which must count once.
        for (std::size_t i = pairs.size(); i-- > 0;)
            if (std::find(pairs.begin(), pairs.begin() + i, pairs[i]) != pairs.begin() + i)
                pairs.erase(pairs.begin() + i);

        std::vector<int> &level = picture_.level;
        const int levelA = level[a], levelB = level[b];
        std::array<bool, LevelCount> touched{};
        for (const Pair &pair : pairs) {
            figures_.CountPair(level[pair.first], level[pair.second], pair.horizontal, -1);
            touched[level[pair.first]] = touched[level[pair.second]] = true;
        }
        figures_.CountCell(a, levelA, -1);
        figures_.CountCell(b, levelB, -1);

        level[a] = levelB;
        level[b] = levelA;
        std::swap(free_[levelA][place_[a]], free_[levelB][place_[b]]);
        std::swap(place_[a], place_[b]);

        figures_.CountCell(a, levelB, +1);
        figures_.CountCell(b, levelA, +1);
        for (const Pair &pair : pairs) {
            figures_.CountPair(level[pair.first], level[pair.second], pair.horizontal, +1);
            touched[level[pair.first]] = touched[level[pair.second]] = true;
        }
        for (int l = 0; l < LevelCount; ++l)
            if (touched[l])
                neighbourFault_[l] = NeighbourFault(figures_, l);
        energy_ = PictureEnergy(figures_, neighbourFault_);
    }

    Picture picture_;
    Figures figures_;
    std::array<std::vector<int>, LevelCount> free_;  // the free cells of each level
    std::vector<int> place_;                          // where each free cell stands in its level's list
    std::array<int, LevelCount> neighbourFault_{};
    double energy_ = 0.0;
};

double Percent(int count, int total) { return 100.0 * count / total; }

void Report(const Figures &f)
{
    std::printf("  horizontal pairs: same %d (%.2f %%), at most one step %d (%.2f %%)\n", f.horizontalSame,
                Percent(f.horizontalSame, HorizontalPairs), f.horizontalNear,
                Percent(f.horizontalNear, HorizontalPairs));
    std::printf("  vertical pairs:   same %d (%.2f %%), at most one step %d (%.2f %%)\n", f.verticalSame,
                Percent(f.verticalSame, VerticalPairs), f.verticalNear, Percent(f.verticalNear, VerticalPairs));
    int faults = 0;
    for (int level = 0; level < LevelCount; ++level)
        faults += NeighbourFault(f, level) > 0;
    std::printf("  levels whose most frequent different neighbour is further than one step: %d\n", faults);
    std::printf("  uniform rows and columns: %d\n", UniformLines(f));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();

    Random random(Seed);
    std::vector<double> scene = DrawScene(random);
    SpreadOverLevels(scene);
    const Picture drawn = BendAndCut(scene);
    std::printf("scene as drawn:\n");
    Annealer annealer(drawn);
    Report(annealer.Counts());

    const long steps = annealer.Run(random);
    const Picture &picture = annealer.Result();
    int changed = 0;
    for (int cell = 0; cell < CellCount; ++cell)
        changed += picture.level[cell] != drawn.level[cell];
    std::printf("after %ld annealing steps, %d cells changed by one level:\n", steps, changed);
    Report(annealer.Counts());
    if (annealer.Energy() > 0.0) {
        std::fprintf(stderr, "the figures were not met within %ld steps; nothing written\n", AnnealingSteps);
        return 1;
    }

    std::ofstream out(argv[1], std::ios::binary);
    for (int r = 0; r < Height; ++r) {
        std::string row;
        for (int c = 0; c < Width; ++c)
            row += CharacterOf(picture.level[r * Width + c]);
        out << row << '\n';
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("wrote %s in %.1f s\n", argv[1], seconds);
    return 0;
}
