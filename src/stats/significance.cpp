/*
 * Shows one warning box per counted failure, and none for zero.
 */
#include "stats/significance.h"

#include "core/host.h"

void warn_unconverged(Dialogs& dialogs, const Convergence& c) {
    for (int i = 0; i < c.failures; i++)
        dialogs.warn(BETA_NOT_CONVERGED, BETA_NOT_CONVERGED_HINT, "");
}
