/*
 * Checks the table of quotations against the help files and the rules for showing one. One test
 * walks the whole table and looks up each remark in the text of the help topics. The others seed
 * rand(), work out which entry must come up, seed it again with the same value and let the program
 * draw for itself. They therefore depend on the program taking its pick from the first rand()
 * after the seed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "core_fixture.h"
#include "help/quotations.h"
#include "testutil.h"

namespace {

// The help text with every run of white space, line ends included, made one blank,
// so that a remark may be wrapped there.
std::string help_text() {
    // The newline added after each topic keeps the last word of one file apart from the first word
    // of the next. Leading white space is dropped, because a blank is added only once a word has
    // begun.
    std::string all, words;
    for (const char* topic : HELP_TOPIC_FILES)
        all += read_file(std::string(ZORVAT_SOURCE_DIR) + "/help/" + topic) + "\n";
    for (char c : all) {
        bool blank = c == ' ' || c == '\n' || c == '\t';
        if (!blank)
            words += c;
        else if (!words.empty() && words.back() != ' ')
            words += ' ';
    }
    return words;
}

// The remark's words without the quotes, its lines joined by a blank.
std::string remark(const Quotation& q) {
    // A first line that ends in a quote holds the whole remark; otherwise the second line
    // completes it. The final substr drops one character at each end, so both quotes must be
    // there, which the test checks before it calls this.
    std::string text = q.line[0];
    if (text.back() != '"') text += std::string(" ") + q.line[1];
    return text.substr(1, text.size() - 2);
}

TEST(Quotations, EachIsAQuotedRemarkAndItsSourceInTheManual) {
    std::string manual = help_text();
    for (int i = 0; i < QUOTATIONS; i++) {
        const Quotation& q = QUOTATION_TABLE[i];
        std::string first = q.line[0];
        ASSERT_FALSE(first.empty()) << i;
        EXPECT_EQ('"', first.front()) << i;
        // A one-line remark has its source in line[1] and leaves line[2] empty; a two-line remark
        // closes its quote in line[1] and has its source in line[2].
        bool one_line = first.back() == '"';
        const char* source = one_line ? q.line[1] : q.line[2];
        EXPECT_EQ('"', std::string(one_line ? q.line[0] : q.line[1]).back()) << i;
        EXPECT_EQ("    -- from the zorvat manual", std::string(source)) << i;
        if (one_line) {
            EXPECT_STREQ("", q.line[2]) << i;
        }
        // The manual holds what the source line credits to it.
        EXPECT_NE(std::string::npos, manual.find(remark(q))) << remark(q);
    }
}

struct QuotationTest : CoreTest {};

TEST_F(QuotationTest, TheNextRandomNumberModuloFortyTwoPicksTheEntry) {
    for (unsigned seed : {1u, 7u, 2024u}) {
        srand(seed);
        const Quotation& q = QUOTATION_TABLE[rand() % QUOTATIONS];
        // The rand() above used up the first number, so the same seed is set again to make
        // show_quotation draw the same entry.
        srand(seed);
        dialogs.expect_message(q.line[0], q.line[1], q.line[2]);
        show_quotation(wb, host);
        EXPECT_EQ("Pearls of wisdom ...", state.status);
    }
}

TEST_F(QuotationTest, ShownOnlyWhenThePreferencesWereReadAndPearlsAreOn) {
    struct Case {
        PreferencesOutcome outcome;
        int pearls;
        bool quotation;
    } cases[] = {
        {PREFERENCES_READ, 1, true},
        {PREFERENCES_READ, 0, false},
        {PREFERENCES_CREATED, 1, false},
        {PREFERENCES_UNAVAILABLE, 1, false},
    };
    // Every case gets its own dialogs and state, but wb and area are shared, so the preference is
    // set and the area cleared each time. Without the clear, the line count below would include
    // output from earlier cases.
    for (const Case& c : cases) {
        ScriptedDialogs boxes;
        RecordingState recorded;
        Host h{boxes, recorded};
        wb.prefs.pearls_of_wisdom = c.pearls;
        area.clear();
        srand(3);
        const Quotation& q = QUOTATION_TABLE[rand() % QUOTATIONS];
        srand(3);
        if (c.quotation) boxes.expect_message(q.line[0], q.line[1], q.line[2]);
        if (c.outcome == PREFERENCES_CREATED)
            boxes.expect_message("Welcome New User!", "",
                                 "Default configuration created in HOME/.zorvatrc");
        if (c.outcome == PREFERENCES_UNAVAILABLE)
            boxes.expect_alert("Could not open ~/.zorvatrc!", "This is very strange ?!?",
                               "Do you have a HOME environment variable?");
        report_preferences(wb, h, c.outcome);
        EXPECT_EQ(c.quotation, recorded.status == "Pearls of wisdom ...") << c.outcome;
        // The start line is written whether or not pearls are on; both cases with PREFERENCES_READ
        // come through here.
        if (c.outcome == PREFERENCES_READ) {
            ASSERT_EQ(1u, area.lines.size());
            EXPECT_NE(std::string::npos, area.lines[0].find("zorvat started"));
        }
    }
}

}  // namespace
