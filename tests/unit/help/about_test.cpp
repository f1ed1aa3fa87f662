/*
 * Checks the text of the about box as about_lines() returns it: the number of lines, the
 * separators that divide it into sections, the width limit, and the two date lines at the end. The
 * patterns fix the form of the dates and not their values, so a rebuild on another day still
 * passes.
 */
#include <gtest/gtest.h>

#include <regex>

#include "help/about.h"

namespace {

TEST(About, FortyFourLinesInTheirSections) {
    std::vector<std::string> lines = about_lines();
    ASSERT_EQ(44u, lines.size());
    EXPECT_EQ("zorvat v0.80 -- A Program for Statistics", lines[0]);
    // A separator between sections, with a line of three blanks either side.
    std::string separator(61, '-');
    std::vector<size_t> rules;
    for (size_t i = 0; i < lines.size(); i++)
        if (lines[i] == separator) rules.push_back(i);
    ASSERT_EQ(4u, rules.size());
    // Each separator needs a neighbour on both sides, so none may be the first or last line.
    for (size_t r : rules) {
        EXPECT_EQ("   ", lines[r - 1]) << r;
        EXPECT_EQ("   ", lines[r + 1]) << r;
    }
    // The tools' credits stand between the second and third separators, three lines.
    EXPECT_EQ(rules[1] + 6, rules[2]);
    // With a blank line after the separator, the credits stand at offsets 2 to 4, a blank line at
    // 5 and the next separator at 6.
    EXPECT_NE(std::string::npos, lines[rules[1] + 2].find("XForms"));
    for (const std::string& l : lines) EXPECT_LE(l.size(), 61u) << l;
}

TEST(About, TheLastTwoLinesDateTheSourceAndTheBuild) {
    std::vector<std::string> lines = about_lines();
    const char* month = "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)";
    std::regex source(std::string("The source code is dated ") + month + " [1-9][0-9]? [0-9]{4}");
    // The build day is two characters wide, padded with a blank as in __DATE__ (" 5"), while the
    // source day above has no padding.
    std::regex build(std::string("and was compiled on ") + month +
                     " [ 1-3][0-9] [0-9]{4} at [0-2][0-9]:[0-5][0-9]:[0-6][0-9]\\.");
    EXPECT_TRUE(std::regex_match(lines[42], source)) << lines[42];
    EXPECT_TRUE(std::regex_match(lines[43], build)) << lines[43];
}

TEST(About, TheAcknowledgementHasThreeLines) {
    std::string text = ABOUT_ACKNOWLEDGEMENT;
    EXPECT_EQ(2, std::count(text.begin(), text.end(), '\n'));
}

}  // namespace
