// The incomplete beta as the tests and the analysis of variance call it: the value
// together with whether its continued fraction converged, so that the numerics
// show no box and the command that prints the result gives the warning.
#pragma once

class Dialogs;

struct BetaValue {
    float value;
    bool converged;
};

// I_x(a, b), as incomplete_beta computes it.
BetaValue beta_value(float a, float b, float x);

// Counts the evaluations whose continued fraction did not converge.
struct Convergence {
    int failures = 0;
    float note(BetaValue v) {
        if (!v.converged) failures++;
        return v.value;
    }
};

// The warning, once for each evaluation that did not converge.
void warn_unconverged(Dialogs& dialogs, const Convergence& c);
