/* The benchmark's dataset: 99 standard normal regressors x0 .. x98 and
   y = sum over j < 10 of (j mod 7 - 3) x_j plus standard normal noise, n
   observations, printed with "%f" as the program saves a value. Writes the .zvd
   file and, when asked, the same values as CSV (y first) for the peers.
   Usage: make_data N FILE.zvd [FILE.csv] */
#include <math.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>

static uint64_t state = 88172645463325252ULL;

static double uniform(void) { /* xorshift64*, 53 bits in (0, 1) */
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return ((state * 2685821657736338717ULL >> 11) + 0.5) / 9007199254740992.0;
}

static double normal(void) {
    return sqrt(-2 * log(uniform())) * cos(6.283185307179586 * uniform());
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: make_data N FILE.zvd [FILE.csv]\n");
        return 2;
    }
    long n = atol(argv[1]);
    enum { K = 100 };
    float* v = malloc(sizeof(float) * n * K); /* column j at v + j n; 0 is y */
    if (!v || n < 1) return 1;
    for (int j = 1; j < K; j++)
        for (long i = 0; i < n; i++) v[j * n + i] = (float)normal();
    for (long i = 0; i < n; i++) {
        double y = normal();
        for (int j = 0; j < 10; j++) y += (j % 7 - 3) * (double)v[(j + 1) * n + i];
        v[i] = (float)y;
    }
    FILE* z = fopen(argv[2], "w");
    if (!z) return 1;
    fprintf(z, "benchmark_data\n-999999.000000\n");
    for (int j = 0; j < K; j++) {
        if (j == 0)
            fprintf(z, "y\n_\n%ld\n", n);
        else
            fprintf(z, "x%d\n_\n%ld\n", j - 1, n);
        for (long i = 0; i < n; i++) fprintf(z, "%f\n", v[j * n + i]);
    }
    if (fclose(z)) return 1;
    if (argc > 3) {
        FILE* c = fopen(argv[3], "w");
        if (!c) return 1;
        fprintf(c, "y");
        for (int j = 1; j < K; j++) fprintf(c, ",x%d", j - 1);
        fprintf(c, "\n");
        for (long i = 0; i < n; i++)
            for (int j = 0; j < K; j++) fprintf(c, "%f%c", v[j * n + i], j + 1 < K ? ',' : '\n');
        if (fclose(c)) return 1;
    }
    free(v);
    return 0;
}
