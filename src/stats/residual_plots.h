// The two pictures of an OLS fit's residuals, through gnuplot: residuals against
// fitted values, and a normal Q-Q plot of the standardised residuals.
#pragma once

#include <string>
#include <vector>

#include "stats/regression.h"

struct Workbench;
struct Host;

// The points of the two plots. Standardised residuals are e_i / (s sqrt(1 - h_i))
// (R's rstandard); the Q-Q plot pairs them, sorted, with the normal quantiles of
// (i - a) / (n + 1 - 2a), a = 3/8 up to ten points and 1/2 beyond (R's ppoints).
// An observation of leverage 1 has no standardised residual and is left out.
struct ResidualPoints {
    std::vector<double> fitted, residual;
    std::vector<double> theoretical, standardised;
};
ResidualPoints residual_points(const OlsFit& fit);

// Draws both plots: on screen when prefix is empty, else saved as PREFIX-resid.FORMAT
// and PREFIX-qq.FORMAT in the graph preferences' format; each recorded as a graph.
// Runs a gnuplot of its own when none is running, and stops it again when saving.
void residual_plots(Workbench& wb, Host& host, const OlsFit& fit, const std::string& prefix);
