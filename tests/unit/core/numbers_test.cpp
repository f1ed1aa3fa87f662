#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

namespace {

enum Rule { F_ITEM, ATOF, I_COUNT, D_VALUE, WHOLE_NUMBER };
const char* const RULE_NAMES[] = {"parse_f_item", "parse_atof", "parse_i_count", "parse_d_value",
                                  "parse_whole_number"};

// What a rule gives for text where the text is no number: the f item's
// "unreadable" and the start value the int rules must leave alone.
const float UNREADABLE = -999999.0f;
const int UNTOUCHED = 77;

struct Outcome {
    bool read;
    double value;
};

Outcome apply(Rule rule, const char* text) {
    int n = UNTOUCHED;
    switch (rule) {
        case F_ITEM: {
            float v = parse_f_item(text, UNREADABLE);
            return {v != UNREADABLE, v};
        }
        case ATOF: return {true, parse_atof(text)};
        case I_COUNT: return {true, (double)parse_i_count(text)};
        case D_VALUE: {
            bool read = parse_d_value(text, &n);
            return {read, (double)n};
        }
        case WHOLE_NUMBER: {
            bool read = parse_whole_number(text, &n);
            return {read, (double)n};
        }
    }
    return {false, 0};
}

struct Case {
    Rule rule;
    const char* text;
    bool read;
    double value;  // every expected value is exact in a double and, for F_ITEM and ATOF, a float
};

// 1 + 2^-24 is halfway between the floats 1 and 1 + 2^-23; LONG_TIE lies 1e-28 above
// it. Read straight into a float it is nearer 1 + 2^-23. Read as a double it becomes
// the halfway point itself (a double's step near 1 is 2^-52, so 1e-28 is lost), and
// that tie then rounds to the even float, 1.
const char* const LONG_TIE = "1.0000000596046447753906250001";

const Case CASES[] = {
    // "%f" item: the leading number; an item with none is unreadable.
    {F_ITEM, "2.5", true, 2.5},
    {F_ITEM, "-1e3", true, -1000},
    {F_ITEM, ".5", true, 0.5},
    {F_ITEM, "1,5", true, 1},
    {F_ITEM, "12abc", true, 12},
    {F_ITEM, "0x10", true, 16},  // a hexadecimal float
    {F_ITEM, LONG_TIE, true, 1 + 0x1p-23},
    {F_ITEM, "abc", false, UNREADABLE},
    {F_ITEM, "-", false, UNREADABLE},
    {F_ITEM, "", false, UNREADABLE},

    // atof: the leading number through a double, 0 when there is none.
    {ATOF, "-2.25", true, -2.25},
    {ATOF, "12.5e-1", true, 1.25},
    {ATOF, "1,5", true, 1},
    {ATOF, "  7", true, 7},  // leading blanks of an Input window line are skipped
    {ATOF, LONG_TIE, true, 1},
    {ATOF, "NA", true, 0},
    {ATOF, "", true, 0},

    // "%i" count: base from the prefix; negative or unreadable is 0.
    {I_COUNT, "12", true, 12},
    {I_COUNT, "+7", true, 7},
    {I_COUNT, "012", true, 10},   // octal 12 = 8 + 2
    {I_COUNT, "0x1A", true, 26},  // hexadecimal 1A = 16 + 10
    {I_COUNT, "08", true, 0},     // octal "0", then 8 is no octal digit
    {I_COUNT, "12abc", true, 12},
    {I_COUNT, "-3", true, 0},
    {I_COUNT, "abc", true, 0},
    {I_COUNT, "", true, 0},
    {I_COUNT, "99999999999", true, INT_MAX},

    // "%d" value: decimal only, held to int; no number leaves the field alone.
    {D_VALUE, "42", true, 42},
    {D_VALUE, "-7", true, -7},
    {D_VALUE, "3.9", true, 3},
    {D_VALUE, "012", true, 12},
    {D_VALUE, "0x10", true, 0},
    {D_VALUE, "99999999999", true, INT_MAX},
    {D_VALUE, "-99999999999", true, INT_MIN},
    {D_VALUE, "abc", false, UNTOUCHED},
    {D_VALUE, "", false, UNTOUCHED},

    // Batch whole number: all of the word, decimal, at most 10^9 either way.
    {WHOLE_NUMBER, "25", true, 25},
    {WHOLE_NUMBER, "-1", true, -1},
    {WHOLE_NUMBER, "+4", true, 4},
    {WHOLE_NUMBER, "1000000000", true, 1000000000},
    {WHOLE_NUMBER, "-1000000000", true, -1000000000},
    {WHOLE_NUMBER, "1000000001", false, UNTOUCHED},
    {WHOLE_NUMBER, "99999999999999999999", false, UNTOUCHED},
    {WHOLE_NUMBER, "12x", false, UNTOUCHED},
    {WHOLE_NUMBER, "3.0", false, UNTOUCHED},
    {WHOLE_NUMBER, "0x10", false, UNTOUCHED},
    {WHOLE_NUMBER, "", false, UNTOUCHED},
};

TEST(Numbers, EachRuleReadsItsTableOfCases) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(std::string(RULE_NAMES[c.rule]) + "(\"" + c.text + "\")");
        Outcome o = apply(c.rule, c.text);
        EXPECT_EQ(c.read, o.read);
        EXPECT_EQ(c.value, o.value);
    }
}

// A data file's value that says nothing about the observation is missing; every
// finite float, the largest and the smallest included, is a value.
TEST(Numbers, ValuesThatAreNotFiniteAreMissing) {
    const float MISSING = -999999.0f;
    struct Case {
        const char* text;
        float want;
    } cases[] = {
        {"nan", MISSING},          {"-NaN", MISSING},
        {"inf", MISSING},          {"-infinity", MISSING},
        {"1e39", MISSING},         {"-3.5e38", MISSING},
        {"3.4028234e38", FLT_MAX}, {"-3.4028234e38", -FLT_MAX},
        {"1e-46", 0.0f},           {"2.5", 2.5f},
        {"-999999", MISSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.want, known_or_missing(parse_f_item(c.text, MISSING), MISSING));
        EXPECT_EQ(c.want, known_or_missing(parse_atof(c.text), MISSING));
    }
}

TEST(Numbers, CounterValueStaysWithinTheBounds) {
    EXPECT_EQ(1, counter_value(0, 1, 50));
    EXPECT_EQ(1, counter_value(INT_MIN, 1, 50));
    EXPECT_EQ(7, counter_value(7, 1, 50));
    EXPECT_EQ(50, counter_value(51, 1, 50));
    EXPECT_EQ(50, counter_value(50, 1, 50));
}

}  // namespace

namespace {

std::string printf_f(float value) {
    char text[F_VALUE_SIZE];
    snprintf(text, sizeof text, "%-f", (double)value);
    return text;
}

std::string ours_f(float value) {
    char text[F_VALUE_SIZE];
    return std::string(text, format_f_value(value, text));
}

float from_bits(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Against printf itself: every exponent with random significands, the ends of
// each binade, halves of a millionth (ties, which go to even), and the values
// that leave the integer path.
TEST(FormatFValue, WritesWhatPrintfWrites) {
    std::mt19937 random(41);
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 5e-7f,
                                 -5e-7f,
                                 0.0078125f,
                                 0.0234375f,
                                 1.5e-6f,
                                 2.5e-7f,
                                 1.0f / 3,
                                 0.1f,
                                 999999.5f,
                                 17592186044416.0f,
                                 17592186044415.0f,
                                 3.4028235e38f,
                                 -3.4028235e38f,
                                 1e-45f,
                                 INFINITY,
                                 -INFINITY,
                                 NAN,
                                 -NAN};
    for (uint32_t biased = 0; biased < 256; biased++)
        for (int k = 0; k < 400; k++) {
            uint32_t significand = k == 0 ? 0 : k == 1 ? 0x7fffff : (uint32_t)random() & 0x7fffff;
            uint32_t bits = biased << 23 | significand | (k % 2 ? 0x80000000u : 0);
            values.push_back(from_bits(bits));
        }
    // m / 2^s with s up to 26: a half of a millionth at every scale
    for (int s = 7; s <= 26; s++)
        for (uint32_t m = 1; m < 200; m++) values.push_back((float)std::ldexp((double)m, -s));
    while (values.size() < 400000) values.push_back(from_bits((uint32_t)random()));
    for (float x : values) ASSERT_EQ(printf_f(x), ours_f(x)) << std::hexfloat << x;
}

}  // namespace
