// How the program reads a number from text, one function per rule. Each reader
// names the rule its format follows, so two readers of one rule cannot drift
// apart and a reader that needs another rule says so by its name.
#pragma once

#include <string>

// "%f" on a data item (.zvd values and missing code, the real preferences): the
// item's leading number rounded once to float, as strtof reads it (so "1,5" is 1
// and "0x10" is 16); an item that does not start with a number gives unreadable.
float parse_f_item(const char* item, float unreadable);

// Like atof (ASCII import items, Input window lines, the calculator's list and
// number): the leading number read as a double and then rounded to float, 0 when
// there is none. The two roundings can differ from parse_f_item in the last bit.
float parse_atof(const char* text);

// A value a data file (.zvd or ASCII) gives for an observation, once parsed: nan,
// inf and anything beyond float range (read as inf) say nothing about the
// observation, so they become the missing code instead of spreading into every
// sum. Every finite value is kept as it is.
float known_or_missing(float value, float missing);

// "%i" on a .zvd observation count: decimal, octal after a leading 0, hexadecimal
// after 0x. A negative or unreadable count is 0; a larger one than int holds is
// INT_MAX.
int parse_i_count(const char* item);

// "%d" on a preferences value (integers and flags): the leading decimal number,
// held to the range of int. False, with *out left alone, when there is none.
bool parse_d_value(const char* word, int* out);

// A batch command's whole number (from, to, bars): the whole word in decimal,
// from -1000000000 to 1000000000; false for anything else.
bool parse_whole_number(const std::string& word, int* out);

// What a counter bounded lower to upper holds when set to value: a counter holds
// no value outside its bounds, and the procedures rely on that.
int counter_value(int value, int lower, int upper);

// "%f" of a value as printf writes it into out, which holds F_VALUE_SIZE bytes
// (3.4e38 with its six decimals is the longest); returns where it ends, unended.
// A float's value is a 24-bit integer scaled by a power of two, so its six
// decimals are an integer quotient, rounded half to even as printf rounds.
const int F_VALUE_SIZE = 400;
char* format_f_value(float value, char* out);

// x as the shortest decimal text that reads back as the same double.
std::string exact_number(double x);
