#include "stats/significance.h"

#include "core/host.h"
#include "stats/probability.h"

namespace {

// incomplete_beta still reports non-convergence through a box; this stands in
// for the box and only remembers that it came.
class ConvergenceProbe : public Dialogs {
public:
    bool warned = false;
    void alert(const char*, const char*, const char*) override { warned = true; }
    void warn(const char*, const char*, const char*) override { warned = true; }
    int choice(const char*, const char*, const char*, const char*, const char*,
               const char*) override {
        return 3;
    }
    void message(const char*, const char*, const char*) override {}
    std::optional<std::string> input(const char*, const char*) override { return std::nullopt; }
    std::optional<std::string> select_file(int, const char*, const char*, const char*) override {
        return std::nullopt;
    }
};

}  // namespace

BetaValue beta_value(float a, float b, float x) {
    ConvergenceProbe probe;
    float value = incomplete_beta(probe, a, b, x);
    return {value, !probe.warned};
}

void warn_unconverged(Dialogs& dialogs, const Convergence& c) {
    for (int i = 0; i < c.failures; i++)
        dialogs.warn("Calculation of Beta Function did not Converge",
                     "Expect very innacurate results in current/forthcoming output", "");
}
