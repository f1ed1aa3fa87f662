/*
 * Holds a fixed table of short remarks and shows one, picked at random, in a message dialog when
 * the preference allows it. The table is constant and no record is kept of what was shown, so the
 * same remark can come up twice in a row. The pick draws on the C library's shared random
 * sequence, which makes it depend on the seed and on other calls to rand in the program.
 */
#include "help/quotations.h"

#include <cstdlib>

#include "workbench/workbench.h"

// Every remark is in the manual's "Pearls of wisdom" (general.help), which is the
// source each one names.
#define SOURCE "    -- from the zorvat manual"

// Each entry fills three dialog lines. A remark of two lines is followed by SOURCE; a remark of
// one line has SOURCE second and an empty third string, so that all three are set. The quotation
// marks belong to the text: one opens the first line, one closes the remark's last line. Mind the
// commas between strings, as two literals without one merge into a single line and shift the
// source up. QUOTATIONS must equal the number of entries: if larger, the extra entries have no
// text yet can still be picked; if smaller, the table does not compile.
const Quotation QUOTATION_TABLE[QUOTATIONS] = {
    {{"\"A mean without its spread is half a sentence.\"", SOURCE, ""}},
    {{"\"Correlation measures how two variables move together,",
      "not which one does the pushing.\"", SOURCE}},
    {{"\"Plot the data before you test them:", "a picture has no assumptions to violate.\"",
      SOURCE}},
    {{"\"A small p-value says the data would be surprising if the",
      "null were true, not that it is false.\"", SOURCE}},
    {{"\"Every missing value is a question nobody answered:", "ask why before you ask how many.\"",
      SOURCE}},
    {{"\"An R-squared near one between two time series", "often means two trends, not one law.\"",
      SOURCE}},
    {{"\"The median does not care how rich the richest household is.\"", SOURCE, ""}},
    {{"\"Outliers are mistakes or discoveries:", "find out which before you remove them.\"",
      SOURCE}},
    {{"\"A regression coefficient is a conditional statement:",
      "it holds the other regressors fixed.\"", SOURCE}},
    {{"\"Degrees of freedom are spent like money:", "every coefficient costs an observation.\"",
      SOURCE}},
    {{"\"Residuals are what the model could not explain;",
      "read them as closely as the coefficients.\"", SOURCE}},
    {{"\"Significance depends on the sample size", "as much as on the size of the effect.\"",
      SOURCE}},
    {{"\"A histogram with the wrong number of bars", "will draw whatever shape you hoped for.\"",
      SOURCE}},
    {{"\"Two samples with equal means", "can still come from very different worlds.\"", SOURCE}},
    {{"\"In a time series, yesterday's error", "is often the best guess at today's.\"", SOURCE}},
    {{"\"Detrending removes the line you fitted;", "it cannot remove the one you should have.\"",
      SOURCE}},
    {{"\"The sign test only asks up or down,", "and that is why it is hard to fool.\"", SOURCE}},
    {{"\"Divide by n to describe the data,", "by n - 1 to guess at the population.\"", SOURCE}},
    {{"\"A genetic algorithm never proves it found the best fit;",
      "it only stops finding better ones.\"", SOURCE}},
    {{"\"A network that fits its training data perfectly",
      "has usually learned the noise by heart.\"", SOURCE}},
    {{"\"Kurtosis is a story about the tails, not the peak.\"", SOURCE, ""}},
    {{"\"Standard errors shrink with the square root of n:",
      "four times the data for half the doubt.\"", SOURCE}},
    {{"\"Analysis of variance compares means by weighing variances:", "the name is honest.\"",
      SOURCE}},
    {{"\"Data collected carelessly are analysed carefully in vain.\"", SOURCE, ""}},
    {{"\"The log remembers what the screen forgets:", "open one before the interesting result.\"",
      SOURCE}},
    {{"\"A total can reverse what every group shows:", "look inside the groups.\"", SOURCE}},
    {{"\"Extrapolation is a forecast wearing a regression's clothes.\"", SOURCE, ""}},
    {{"\"A model is a map:", "useful because of what it leaves out.\"", SOURCE}},
    {{"\"When the assumptions fail,", "the test still prints a number.\"", SOURCE}},
    {{"\"Round at the end of a calculation, never in the middle.\"", SOURCE, ""}},
    {{"\"Sampling error is the price of not asking everyone.\"", SOURCE, ""}},
    {{"\"A confidence interval describes the method,", "not this one interval.\"", SOURCE}},
    {{"\"Seasons repeat, and so do coincidences:", "test a cycle before you believe in it.\"",
      SOURCE}},
    {{"\"Run twenty tests at the five per cent level", "and chance will hand you one discovery.\"",
      SOURCE}},
    {{"\"Dummy variables turn categories into numbers;", "leave one category out.\"", SOURCE}},
    {{"\"A scatter plot of a thousand points", "says more than a table of four numbers.\"",
      SOURCE}},
    {{"\"Collinear regressors do not bias the coefficients;", "they only make them shy.\"",
      SOURCE}},
    {{"\"Unequal error variances leave the estimates honest",
      "and the standard errors misleading.\"", SOURCE}},
    {{"\"First differences turn a wandering series", "into the steps it took.\"", SOURCE}},
    {{"\"The best time to find the errors in the data", "is before the paper is written.\"",
      SOURCE}},
    {{"\"A percentage of the total tells you the shares,", "never the size of the pie.\"", SOURCE}},
    {{"\"zorvat computes; only you can conclude.\"", SOURCE, ""}},
};

void show_quotation(Workbench& wb, Host& host) {
    // Zero turns the remarks off, and any other value leaves them on. The test comes first, so
    // with remarks off the status line is untouched and no random number is used up.
    if (wb.prefs.pearls_of_wisdom == 0) return;
    host.state.show_status("Pearls of wisdom ...");
    // The remainder keeps the index between 0 and QUOTATIONS - 1, whatever rand returns: in a
    // table of 40, a draw of 85 would give index 5, the sixth entry. The entry is taken by
    // reference, which is fine for as long as needed because the table lasts for the whole run.
    const Quotation& q = QUOTATION_TABLE[rand() % QUOTATIONS];
    host.dialogs.message(q.line[0], q.line[1], q.line[2]);
}
