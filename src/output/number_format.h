// How the statistics tables write a number: one rule for every test's table, so
// the same value reads the same in a regression and in a group test.
#pragma once

// At least three decimals and five significant digits, the exponent form where
// that would not fit or hide the value; n.a. for what the data leave undefined.
// The text is right-aligned in Width characters (0: no padding).
void format_statistic(char out[], int size, double value, int width = 14);

// Four decimals, and below 0.001 the exponent form, so a tiny p keeps its size.
void format_p_value(char out[], int size, double value, int width = 14);
