// Counting the evaluations of incomplete_beta whose continued fraction did not
// converge, so that the numerics show no box and the command that prints the
// result gives the warning.
#pragma once

#include "stats/probability.h"

class Dialogs;

struct Convergence {
    int failures = 0;
    float note(BetaResult v) {
        if (!v.converged) failures++;
        return v.value;
    }
};

// The warning, once for each evaluation that did not converge.
void warn_unconverged(Dialogs& dialogs, const Convergence& c);
