// Exact collinearity of the columns of a fit, decided on the stored floats
// themselves: a tolerance would refuse a hard but regular problem (a polynomial of
// degree ten), and rounding noise would let two identical columns through.
#pragma once

#include <cstdint>

// The columns as the dataset holds them: column j at fit row i is
// columns[j][rows[i]], or 1 where columns[j] is null (the intercept).
struct FitColumns {
    int n = 0, p = 0;
    const float* const* columns = nullptr;
    const int* rows = nullptr;
};

// The first column that lies in the span of the columns before it, over the
// rationals; -1 when the columns are independent, -2 when there was no memory.
int first_dependent_column(const FitColumns& x);

// a * b modulo the Mersenne prime 2^61 - 1, for a, b below it; shown for its test.
uint64_t mul_mod_m61(uint64_t a, uint64_t b);
