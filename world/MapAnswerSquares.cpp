// The look-up's squares: answers worked out once for whole squares of the
// map, so that most look-ups read one entry instead of a cell's list.
//
// A square's answer must be what the cell scan gives at every point of it.
// Its points are the floats whose coordinates, times the inverse side (a
// power of two, so the product is exact), have the square's whole part; that
// is a closed box from the square's first coordinate to the float just
// below the next square's. The scan's every step is monotonic in x and in y:
// the cell a coordinate falls in, the box comparisons, and a copied line's
// y (each rounded operation keeps order). So testing the box's corners
// settles every point inside: a room takes all of the square when all four
// corners pass its tests, and none of it when the corners fail one test
// together on the same side.
#include <algorithm>
#include <cmath>
#include <limits>

#include "world/Map.h"
#include "world/MapLineTests.h"

using namespace map_lines;

namespace {

// The smallest square, and the most squares a map keeps (2 bytes each).
constexpr float kSmallestSide = 4.0f;
constexpr long long kMostSquares = 1 << 19;
// Squares are counted from the origin with floats that must stay whole.
constexpr float kFarthestCoordinate = 16777216.0f;  // 2^24
// Making the squares costs about as much as this many look-ups per square
// do; the map waits for that many, so that a map changed between look-ups
// never spends much more on squares than on look-ups.
constexpr long long kSquaresPerLookUpWaited = 8;
constexpr long long kFewestLookUpsWaited = 64;

}  // namespace

void Map::PlanAnswerSquares() const {
    AnswerSquares& squares = m_answerSquares;
    squares.made = false;
    squares.answers.clear();
    squares.left = squares.right = squares.top = squares.bottom = 0.0f;
    squares.firstColumn = squares.firstRow = squares.columns = squares.rows = 0;
    squares.inverseSide = 1.0f / kSmallestSide;
    float left = kFarthestCoordinate, right = 0.0f, top = kFarthestCoordinate, bottom = 0.0f;
    for (const CellRoom& entry : m_cellRooms) {
        if (entry.id < 0)
            continue;
        left = std::min(left, entry.left);
        right = std::max(right, entry.right);
        top = std::min(top, entry.top);
        bottom = std::max(bottom, entry.bottom);
    }
    left = std::max(left, 0.0f);
    top = std::max(top, 0.0f);
    right = std::min(right, kFarthestCoordinate - 1.0f);
    bottom = std::min(bottom, kFarthestCoordinate - 1.0f);
    if (!(left <= right && top <= bottom)) {  // no rooms where squares can be
        squares.lookUpsUntilMade = std::numeric_limits<long long>::max();
        return;
    }
    float side = kSmallestSide;
    long long columns = 0, rows = 0;
    for (;; side *= 2.0f) {
        columns = static_cast<long long>(std::floor(right / side) - std::floor(left / side)) + 1;
        rows = static_cast<long long>(std::floor(bottom / side) - std::floor(top / side)) + 1;
        if (columns * rows <= kMostSquares)
            break;
    }
    squares.inverseSide = 1.0f / side;
    squares.firstColumn = static_cast<int>(std::floor(left / side));
    squares.firstRow = static_cast<int>(std::floor(top / side));
    squares.columns = static_cast<int>(columns);
    squares.rows = static_cast<int>(rows);
    squares.left = static_cast<float>(squares.firstColumn) * side;
    squares.top = static_cast<float>(squares.firstRow) * side;
    squares.right = static_cast<float>(squares.firstColumn + squares.columns) * side;
    squares.bottom = static_cast<float>(squares.firstRow + squares.rows) * side;
    squares.lookUpsUntilMade = std::max(kFewestLookUpsWaited, columns * rows / kSquaresPerLookUpWaited);
}

void Map::MakeAnswerSquares() const {
    AnswerSquares& squares = m_answerSquares;
    const float side = 1.0f / squares.inverseSide;
    const int columns = squares.columns;
    const int rows = squares.rows;
    // A square's closed range along one axis, and the grid cell it lies in
    // (-1 where it reaches into two).
    struct Span {
        float first, last;
        int cell;
    };
    const auto spans = [side](int firstSquare, int count, float extent, int cells, const Map& map) {
        std::vector<Span> result(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const float first = static_cast<float>(firstSquare + i) * side;
            const float last = std::nextafter(first + side, -std::numeric_limits<float>::infinity());
            const int cell = map.GridIndexOf(first, extent, cells);
            result[static_cast<size_t>(i)] = {first, last, cell == map.GridIndexOf(last, extent, cells) ? cell : -1};
        }
        return result;
    };
    const std::vector<Span> across = spans(squares.firstColumn, columns, m_width, m_gridColumns, *this);
    const std::vector<Span> down = spans(squares.firstRow, rows, m_height, m_gridRows, *this);
    squares.answers.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), AnswerSquares::kAskTheCell);
    for (int row = 0; row < rows; ++row) {
        const Span& y = down[static_cast<size_t>(row)];
        for (int column = 0; column < columns; ++column) {
            const Span& x = across[static_cast<size_t>(column)];
            if (x.cell < 0 || y.cell < 0)
                continue;
            const size_t cell = static_cast<size_t>(x.cell + y.cell * m_gridColumns);
            if (cell + 1 >= m_cellStarts.size())
                continue;
            int holder = -1;
            bool settled = true;
            for (int at = m_cellStarts[cell]; settled && at < m_cellStarts[cell + 1]; ++at) {
                const CellRoom& entry = m_cellRooms[static_cast<size_t>(at)];
                if (entry.id < 0 || x.last < entry.left || x.first > entry.right || y.last < entry.top ||
                    y.first > entry.bottom)
                    continue;  // its box holds no point of the square
                if (!entry.ceilingCopied || !entry.floorCopied) {
                    settled = false;  // its pieces are not tested here
                    break;
                }
                const float ceilingFirst = LineYAt(entry.ceiling.x, entry.ceiling.y, entry.ceiling.slope, x.first);
                const float ceilingLast = LineYAt(entry.ceiling.x, entry.ceiling.y, entry.ceiling.slope, x.last);
                const float floorFirst = LineYAt(entry.floor.x, entry.floor.y, entry.floor.slope, x.first);
                const float floorLast = LineYAt(entry.floor.x, entry.floor.y, entry.floor.slope, x.last);
                if (!std::isfinite(ceilingFirst) || !std::isfinite(ceilingLast) || !std::isfinite(floorFirst) ||
                    !std::isfinite(floorLast)) {
                    settled = false;
                    break;
                }
                const bool boxHoldsAll =
                    entry.left <= x.first && x.last <= entry.right && entry.top <= y.first && y.last <= entry.bottom;
                const bool holdsAll = boxHoldsAll && IsBelowLine(y.first, ceilingFirst) &&
                                      IsBelowLine(y.first, ceilingLast) && IsAboveLine(y.last, floorFirst) &&
                                      IsAboveLine(y.last, floorLast);
                const bool holdsNone = (!IsBelowLine(y.last, ceilingFirst) && !IsBelowLine(y.last, ceilingLast)) ||
                                       (!IsAboveLine(y.first, floorFirst) && !IsAboveLine(y.first, floorLast));
                if (holdsAll && holder < 0)
                    holder = entry.id;
                else if (!holdsNone)
                    settled = false;  // part of the square, or a second room: the scan decides
            }
            if (settled)
                squares.answers[static_cast<size_t>(row) * static_cast<size_t>(columns) + static_cast<size_t>(column)] =
                    holder < 0 ? AnswerSquares::kNoRoom : static_cast<std::uint16_t>(holder);
        }
    }
    squares.made = true;
}
