// The output area's lines as tab-separated text.
#include <gtest/gtest.h>

#include "output/area_copy.h"

namespace {

TEST(AreaCopy, LinesAsTabSeparatedText) {
    struct Case {
        std::vector<AreaLine> lines;
        std::string want;
    };
    const Case cases[] = {
        {{}, ""},
        // Cells at offsets 10 and 16 of "@f@Stbl>  " + "name  " + "  2.5 ".
        {{{"@f@Stbl>  name    2.5 ", {10, 16}}}, "name\t2.5\n"},
        // A row cut at the line's end: the cells past it are empty.
        {{{"@f@Stbl>  ab", {10, 12, 20}}}, "ab\t\t\n"},
        // A tab in a cell would split it.
        {{{"@f@Stbl>  a\tb 1", {10, 14}}}, "a b\t1\n"},
        // Title, rule and the blank lines around a table.
        {{{" ", {}}, {"@f@Stbl>  Title ", {}}, {"@f@Stbl>  -----", {}}, {" ", {}}},
         "\nTitle\n\n"},
        // A plain line keeps its tag and tab and loses its trailing blanks.
        {{{"ttest>\tt = 2.5   ", {}}}, "ttest>\tt = 2.5\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, area_lines_as_tsv(c.lines));
}

}  // namespace
