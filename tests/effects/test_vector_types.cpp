// VectorTypes: the shuffles that the kernels of every width share move each lane where it belongs.
#include "VectorTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace vectortypes;

// Row r, lane c holds 100 r + c before the transpose and 100 c + r after it.
template <typename V>
void expectTransposed()
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    V rows[kLanes];
    for (int r = 0; r < kLanes; ++r)
        for (int c = 0; c < kLanes; ++c)
            rows[r][c] = static_cast<float>(100 * r + c);
    transpose(rows);
    for (int r = 0; r < kLanes; ++r)
        for (int c = 0; c < kLanes; ++c)
            EXPECT_EQ(rows[r][c], static_cast<float>(100 * c + r)) << kLanes << " lanes, row " << r << " lane " << c;
}

template <typename V>
void expectShiftedUp()
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    V below;
    V v;
    for (int l = 0; l < kLanes; ++l) {
        below[l] = static_cast<float>(-1 - l);
        v[l] = static_cast<float>(l);
    }
    const V shifted = shiftedUp(below, v);
    EXPECT_EQ(shifted[0], static_cast<float>(-kLanes));
    for (int l = 1; l < kLanes; ++l)
        EXPECT_EQ(shifted[l], static_cast<float>(l - 1)) << kLanes << " lanes, lane " << l;
}

// Indices far apart in a table, so that a lane read from its neighbour's index shows.
template <typename V>
void expectTableLanes()
{
    constexpr int kLanes = sizeof(V) / sizeof(float);
    std::vector<float> table(4096);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<float>(i) * 0.5f;
    std::vector<int> index(kLanes);
    for (int l = 0; l < kLanes; ++l)
        index[l] = (l * 977 + 4000) % 4096;
    const V v = tableLanes<V>(table.data(), index.data());
    for (int l = 0; l < kLanes; ++l)
        EXPECT_EQ(v[l], table[index[l]]) << kLanes << " lanes, lane " << l;
}

}  // namespace

TEST(VectorTypes, TransposeOfEveryWidthPutsRowsIntoLanes)
{
    expectTransposed<Floats4>();
    expectTransposed<Floats8>();
    expectTransposed<Floats16>();
}

TEST(VectorTypes, ShiftedUpTakesTheLowestLaneFromBelow)
{
    expectShiftedUp<Floats4>();
    expectShiftedUp<Floats8>();
    expectShiftedUp<Floats16>();
}

TEST(VectorTypes, TableLanesReadEachLanesOwnIndex)
{
    expectTableLanes<Floats2>();
    expectTableLanes<Floats4>();
    expectTableLanes<Floats8>();
    expectTableLanes<Floats16>();
}
