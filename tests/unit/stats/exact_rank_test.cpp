#include "stats/exact_rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

const uint64_t M61 = (1ULL << 61) - 1;

TEST(ExactRank, MersenneProductMatchesDivision) {
    std::vector<uint64_t> values = {0,
                                    1,
                                    2,
                                    3,
                                    M61 - 1,
                                    M61 - 2,
                                    1ULL << 60,
                                    (1ULL << 60) + 1,
                                    (1ULL << 32) - 1,
                                    1ULL << 32,
                                    1234567890123456789ULL % M61};
    uint64_t s = 88172645463325252ULL;  // xorshift, for more pairs
    for (int i = 0; i < 200; i++) {
        s ^= s << 13, s ^= s >> 7, s ^= s << 17;
        values.push_back(s % M61);
    }
    for (uint64_t a : values)
        for (uint64_t b : values) {
            uint64_t want = (uint64_t)((unsigned __int128)a * b % M61);
            ASSERT_EQ(want, mul_mod_m61(a, b)) << a << " * " << b;
        }
}

struct Columns {
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
    std::vector<int> rows;
    FitColumns fit(bool intercept = true) {
        pointers.clear();
        if (intercept) pointers.push_back(nullptr);
        for (auto& c : data) pointers.push_back(c.data());
        int n = rows.empty() ? (int)data[0].size() : (int)rows.size();
        return {n, (int)pointers.size(), pointers.data(), rows.empty() ? nullptr : rows.data()};
    }
};

// Dependences with fractional, negative and widely scaled values, found at the
// column where they first hold; one unit in the last place breaks each.
TEST(ExactRank, FindsTheFirstDependentColumn) {
    std::vector<float> a = {1, 2, 3, 4, 5, 6, 7}, b = {0.5f, -0.25f, 3, 0x1p-9f, 7, -2, 1};
    std::vector<float> half_sum(7), scaled(7), shifted(7), big(7);
    for (int i = 0; i < 7; i++) {
        half_sum[i] = 0.5f * a[i] + 0.25f * b[i];  // exact: checked below
        scaled[i] = a[i] * 1048576.0f;
        shifted[i] = a[i] + 3;  // a + 3 * intercept
        big[i] = 4096 * a[i] - 1024 * 3 + 0.0f;
    }
    for (int i = 0; i < 7; i++) ASSERT_EQ((double)half_sum[i], 0.5 * a[i] + 0.25 * (double)b[i]);
    struct Case {
        const char* what;
        std::vector<std::vector<float>> columns;
        bool intercept;
        int want;
    };
    const Case cases[] = {
        {"independent", {a, b}, true, -1},
        {"a twice", {a, a, b}, true, 2},
        {"half a + quarter b", {a, b, half_sum}, true, 3},
        {"2^20 a", {b, scaled, a}, false, 2},
        {"a + 3 on the intercept", {shifted, a}, true, 2},
        {"4096 a - 3072", {a, big}, true, 2},
        {"a zero column", {a, std::vector<float>(7, 0.0f)}, true, 2},
    };
    for (const Case& c : cases) {
        Columns x{c.columns, {}, {}};
        EXPECT_EQ(c.want, first_dependent_column(x.fit(c.intercept))) << c.what;
        if (c.want < 0) continue;
        // the smallest change to one value of the dependent column
        std::vector<float>& last = x.data[c.want - (c.intercept ? 1 : 0)];
        last[4] = std::nextafter(last[4], 1e30f);
        EXPECT_EQ(-1, first_dependent_column(x.fit(c.intercept))) << c.what << ", one ulp off";
    }
}

// Many rows of pseudo-random integers with a last column that is an exact
// combination of the others, over a subset of rows that leaves out the one row
// where it is not.
TEST(ExactRank, ManyRowsAndARowSubset) {
    const int n = 3000, k = 30;
    Columns x;
    x.data.assign(k + 1, std::vector<float>(n));
    uint32_t s = 12345;
    for (int j = 0; j < k; j++)
        for (int i = 0; i < n; i++) {
            s = s * 1103515245u + 12345u;
            x.data[j][i] = (float)((int)(s >> 16) % 2001 - 1000);
        }
    for (int i = 0; i < n; i++) {
        long sum = 7;  // times the intercept
        for (int j = 0; j < k; j++) sum += (j % 5 - 2) * (long)x.data[j][i];
        x.data[k][i] = (float)sum;
    }
    EXPECT_EQ(k + 1, first_dependent_column(x.fit()));
    x.data[k][1234] += 1;
    EXPECT_EQ(-1, first_dependent_column(x.fit()));
    for (int i = 0; i < n; i++)
        if (i != 1234) x.rows.push_back(i);
    EXPECT_EQ(k + 1, first_dependent_column(x.fit()));
}

}  // namespace
