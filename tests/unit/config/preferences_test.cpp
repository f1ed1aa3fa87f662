/*
 * Tests how the settings file is read, held to limits and written back, how it is found or created
 * under HOME, and how the help directory is probed. All tests but the last share a fixture whose
 * settings start at the defaults. Text goes in through a real file in a temporary directory, and
 * the result is checked field by field or by writing everything out and comparing it with
 * DEFAULT_ZORVATRC. Messages land in a sink, so a test can also demand silence. The last test
 * reads from memory and checks that the limits given out per field are those the reader applies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "workbench/workbench.h"
#include "default_zorvatrc.h"
#include "fakes.h"
#include "testutil.h"

namespace {

// GoogleTest builds a new fixture for each test, so settings, messages and directory do not carry
// over between tests. Within one test they do: p keeps what earlier reads put there.
struct PreferencesTest : ::testing::Test {
    Preferences p;
    Output out;
    VectorSink area;
    std::string dir = make_temp_dir();
    void SetUp() override {
        set_default_preferences(p);
        out.set_area(&area);
    }
    void TearDown() override { remove_tree(dir); }
    // Applies the lines on top of whatever p already holds and does not go back to the defaults,
    // so two calls in one test add up.
    void read(const std::string& text) {
        write_file(dir + "/in", text);
        FILE* f = fopen((dir + "/in").c_str(), "r");
        read_preferences(f, p, out);
        fclose(f);
    }
    std::string written() {
        FILE* f = fopen((dir + "/out").c_str(), "w");
        // An ASSERT_EQ would not compile here, because it returns without a value and this
        // function returns a string. The file is closed before it is read back so that buffered
        // text is in it.
        EXPECT_EQ(0, write_preferences(f, p));
        fclose(f);
        return read_file(dir + "/out");
    }
};

TEST_F(PreferencesTest, DefaultsAreWrittenAsSixtyTwoLines) {
    std::string text = written();
    EXPECT_EQ(DEFAULT_ZORVATRC, text);
    // Counts line ends, not lines, so the last line must end in a newline too.
    EXPECT_EQ(62, std::count(text.begin(), text.end(), '\n'));
}

TEST_F(PreferencesTest, ReadingTheWrittenFileChangesNothing) {
    // One int, one string and one float are moved off their defaults, so each kind of value has to
    // survive the trip through the file.
    p.numb_bars = 4;
    snprintf(p.print_command, TEXT_SIZE, "lpr -P office");
    p.missing_value = -99;
    std::string first = written();
    Preferences again;
    // The second set starts from the defaults, so the three changed values can only have come from
    // the file.
    set_default_preferences(again);
    write_file(dir + "/in", first);
    FILE* f = fopen((dir + "/in").c_str(), "r");
    read_preferences(f, again, out);
    fclose(f);
    // written() writes p, so the values read back have to be put there first.
    p = again;
    EXPECT_EQ(first, written());
    EXPECT_TRUE(area.lines.empty());
}

TEST_F(PreferencesTest, OneLineChangesOneSetting) {
    read("numb_bars 15\n");
    std::string want = DEFAULT_ZORVATRC;
    // "numb_bars 9" is 11 characters long. The newline after it stays, and all other lines must be
    // unchanged.
    want.replace(want.find("numb_bars 9"), 11, "numb_bars 15");
    EXPECT_EQ(want, written());
}

TEST_F(PreferencesTest, StringValuesAreTheRestOfTheLine) {
    read("print_command lpr -Pcolour\ngraph_output_format png\ntex_command\n");
    EXPECT_STREQ("lpr -Pcolour", p.print_command);
    EXPECT_STREQ("png", p.graph_output_format);
    // A string key with nothing after it becomes empty, whereas a number key without a value keeps
    // its old setting, as numb_bars does in NumbersFloatsAndBadValues.
    EXPECT_STREQ("", p.tex_command);
    read("dviview_command   xdvi  -s 3 \n");
    EXPECT_STREQ("  xdvi  -s 3 ", p.dviview_command);  // one separator, then everything
}

TEST_F(PreferencesTest, BlanksBeforeTheFirstLineAreSkippedLikeAllOthers) {
    read("  \tprint_command lpr -P x\n  tex_command etex\n");
    EXPECT_STREQ("lpr -P x", p.print_command);
    EXPECT_STREQ("etex", p.tex_command);
    read("\n\n Bad 1\n");
    EXPECT_EQ(
        std::vector<std::string>{"err>\tBad option in line 1 of ~/.zorvatrc. Line reads: Bad 1\n"},
        area.lines);
}

TEST_F(PreferencesTest, NumbersFloatsAndBadValues) {
    read("missing_value -99\nnn_learn 0.25\nga_cycles abc\nnumb_bars\nga_swap 3\nga_swap 4\n");
    // -99 and 0.25 are exact in binary, so the floats can be compared with plain equality.
    EXPECT_EQ(-99.0f, p.missing_value);
    EXPECT_EQ(0.25f, p.nn_learn);
    EXPECT_EQ(500, p.ga_cycles);  // unparsable: kept
    EXPECT_EQ(9, p.numb_bars);    // no value word: kept
    EXPECT_EQ(4, p.ga_swap);      // the last line wins
    EXPECT_NE(std::string::npos, written().find("missing_value -99.000000\n"));
}

TEST_F(PreferencesTest, BadOptionsAreReportedWithTheirLineNumber) {
    // Comments count as lines but empty lines do not: the comment is 1, Numb_bars is 2, numb_bars
    // is 3 and the last line is 4. Keys are case-sensitive, so only the third sets anything.
    read("# comment\n\n\n   Numb_bars 3\nnumb_bars 3\nwhat is this\n");
    std::vector<std::string> want = {
        "err>\tBad option in line 2 of ~/.zorvatrc. Line reads: Numb_bars 3\n",
        "err>\tBad option in line 4 of ~/.zorvatrc. Line reads: what is this\n",
    };
    EXPECT_EQ(want, area.lines);
    EXPECT_EQ(3, p.numb_bars);
}

TEST_F(PreferencesTest, OverlongLineIsCutAndTheNextLineStillRead) {
    read("print_command " + std::string(3000, 'x') + "\nnumb_bars 7\n");
    // Of an overlong line the first 1023 characters count. The key and its blank take 14 of them,
    // which leaves 1009 of the 3000 x's. The rest is dropped up to the newline, or numb_bars would
    // not be found at the start of its line.
    EXPECT_EQ(1023u - strlen("print_command "), strlen(p.print_command));
    EXPECT_EQ(7, p.numb_bars);
}

TEST_F(PreferencesTest, HandEditedValuesOutsideTheWindowsBoundsAreLimited) {
    read(
        "ga_update 0\nga_mutate -5\nga_cross 0\nga_perturbe 0\nga_poolsize 100000\n"
        "nn_squash 7\nga_bitsize 0\nnumb_bars 80\n");
    EXPECT_EQ(50, p.numb_bars);
    EXPECT_EQ(1, p.ga_update);
    EXPECT_EQ(1, p.ga_mutate);
    EXPECT_EQ(1, p.ga_cross);
    EXPECT_EQ(1, p.ga_perturbe);
    EXPECT_EQ(256, p.ga_poolsize);
    EXPECT_EQ(3, p.nn_squash);
    EXPECT_EQ(1, p.ga_bitsize);
}

// The key at the start of a settings line.
std::string key_of(const std::string& line) { return line.substr(0, line.find(' ')); }

// Every key goes through its own row: read from a line of its own, held to its
// limits, and written back as the one changed line of the default file.
TEST_F(PreferencesTest, EveryKeyIsReadLimitedAndWrittenByItsRow) {
    // A line as a user might type it, and the line expected back. They differ where a limit
    // applies or where a float gains its six decimals. The nan row matters because ordering
    // comparisons with NaN are false, so a plain "below lo or above hi" test would let it through.
    struct Case {
        const char* read;
        const char* written;
    } cases[] = {
        {"quick_dropping 1", "quick_dropping 1"},
        {"graph_key_on 1", "graph_key_on 1"},
        {"graph_overwrite_on 0", "graph_overwrite_on 0"},
        {"graph_normal_on 0", "graph_normal_on 0"},
        {"ga_force 0", "ga_force 0"},
        {"ga_cross_ok 0", "ga_cross_ok 0"},
        {"ga_mutate_ok 0", "ga_mutate_ok 0"},
        {"ga_perturbe_ok 0", "ga_perturbe_ok 0"},
        {"pearls_of_wisdom 0", "pearls_of_wisdom 0"},
        {"nn_annealing 1", "nn_annealing 1"},
        {"nn_pictex 1", "nn_pictex 1"},
        {"balloon_help 0", "balloon_help 0"},
        {"assume_sample 1", "assume_sample 1"},
        {"missing_value -99", "missing_value -99.000000"},
        {"numb_bars 15", "numb_bars 15"},
        {"numb_bars 80", "numb_bars 50"},
        {"numb_bars 0", "numb_bars 1"},
        {"ga_cycles 0", "ga_cycles 1"},
        {"ga_cycles 60000", "ga_cycles 50000"},
        {"nn_cycles 0", "nn_cycles 0"},
        {"nn_cycles -1", "nn_cycles 0"},
        {"nn_cycles 50001", "nn_cycles 50000"},
        {"nn_learn 0.25", "nn_learn 0.250000"},
        {"nn_learn 25", "nn_learn 20.000000"},
        {"nn_learn -1", "nn_learn 0.000000"},
        {"nn_learn nan", "nn_learn 0.000000"},
        {"nn_squash 1", "nn_squash 1"},
        {"nn_squash 7", "nn_squash 3"},
        {"ga_update 0", "ga_update 1"},
        {"ga_update 50001", "ga_update 50000"},
        {"ga_mutate -5", "ga_mutate 1"},
        {"ga_maxreal 1000", "ga_maxreal 1000"},
        {"ga_maxreal 1001", "ga_maxreal 1000"},
        {"ga_bitsize 0", "ga_bitsize 1"},
        {"ga_bitsize 101", "ga_bitsize 100"},
        {"ga_poolsize 100000", "ga_poolsize 256"},
        {"ga_swap 257", "ga_swap 256"},
        {"ga_swap 0", "ga_swap 1"},
        {"ga_cross 0", "ga_cross 1"},
        {"ga_cross 50001", "ga_cross 50000"},
        {"ga_perturbe 0", "ga_perturbe 1"},
        {"ga_perturbe 99999", "ga_perturbe 50000"},
        {"ga_tolerance -3", "ga_tolerance 0"},
        {"ga_tolerance 1001", "ga_tolerance 1000"},
        {"main_font 9", "main_font 9"},  // no limits
        {"graph_output_format png", "graph_output_format png"},
        {"graph_output_options small color", "graph_output_options small color"},
        {"gnuplot_geometry 640x480", "gnuplot_geometry 640x480"},
        {"print_command lpr -P office", "print_command lpr -P office"},
        {"tex_command etex", "tex_command etex"},
        {"dviview_command xdvi", "dviview_command xdvi"},
        {"dviprint_command dvips -Pwww", "dviprint_command dvips -Pwww"},
        {"tex_preamble \\input epsf", "tex_preamble \\input epsf"},
        {"tex_graphmacrol \\centerline{", "tex_graphmacrol \\centerline{"},
        {"tex_graphmacror }", "tex_graphmacror }"},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        // Each case expects exactly one line to differ from the default file, so the change made
        // by the case before must be undone first.
        set_default_preferences(p);
        read(std::string(c.read) + "\n");
        std::string key = key_of(c.written), want = DEFAULT_ZORVATRC;
        // The newline in front and the blank behind make the match a whole key: "ga_cross " does
        // not stop at ga_cross_ok. Adding 1 steps over the newline to the start of the line. The
        // key must therefore not stand on the very first line of the file.
        size_t at = want.find("\n" + key + " ") + 1;
        want.replace(at, want.find('\n', at) - at, c.written);
        EXPECT_EQ(want, written()) << c.read;
        EXPECT_TRUE(is_preference_key(key.c_str())) << key;
        covered.insert(key);
    }
    EXPECT_TRUE(area.lines.empty());

    // A key added to the file needs its case here.
    std::set<std::string> keys;
    std::istringstream file(DEFAULT_ZORVATRC);
    for (std::string line; std::getline(file, line);)
        if (line[0] != '#') keys.insert(key_of(line));
    EXPECT_EQ(39u, keys.size());
    // Equality works both ways: it fails for a key in the default file without a case above, and
    // for a case whose key is not in the file.
    EXPECT_EQ(keys, covered);
}

TEST_F(PreferencesTest, LoadOrCreate) {
    // Copied into a string because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    std::string old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir.c_str(), 1);
    EXPECT_EQ(PREFERENCES_CREATED, load_or_create_preferences(p, out));
    EXPECT_EQ(DEFAULT_ZORVATRC, read_file(dir + "/.zorvatrc"));
    // A value other than the default 9 shows that the second call reads the existing file and does
    // not write a new one over it.
    write_file(dir + "/.zorvatrc", "numb_bars 5\n");
    EXPECT_EQ(PREFERENCES_READ, load_or_create_preferences(p, out));
    EXPECT_EQ(5, p.numb_bars);
    // With the directory itself absent, the file can be neither read nor created.
    setenv("HOME", (dir + "/no/such/dir").c_str(), 1);
    EXPECT_EQ(PREFERENCES_UNAVAILABLE, load_or_create_preferences(p, out));
    unsetenv("HOME");
    EXPECT_EQ(PREFERENCES_UNAVAILABLE, load_or_create_preferences(p, out));
    setenv("HOME", old_home.c_str(), 1);
}

TEST_F(PreferencesTest, HelpDirectoryProbe) {
    write_file(dir + "/general.help", "hello");
    write_file(dir + "/filter.help", "hello");
    struct Case {
        std::string env;
        // The rows after the struct use the fixture's dir, not this member. They show that a
        // missing final slash is added and an existing one is not doubled.
        std::string dir;
    } cases[] = {{dir, dir + "/"}, {dir + "/", dir + "/"}, {"", ZORVAT_HELP_DIR}};
    for (const Case& c : cases) {
        setenv("ZORVAT_HELPDIR", c.env.c_str(), 1);
        probe_help_dir(p);
        EXPECT_EQ(c.dir, p.help_dir);
    }
    setenv("ZORVAT_HELPDIR", dir.c_str(), 1);
    // Probes again because the last case of the loop left p with the results for a different
    // directory. Only two help files were written, so exactly two topics may be marked.
    probe_help_dir(p);
    int want[HELP_TOPICS] = {1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (int k = 0; k < HELP_TOPICS; k++) EXPECT_EQ(want[k], p.help_topic[k]) << k;
    unsetenv("ZORVAT_HELPDIR");
}

// The windows' places are the GUI's (the preferences window test checks that
// Defaults forgets them).
TEST_F(PreferencesTest, DefaultsResetTheWorkingValues) {
    // Neither of these has a key in the settings file, so the tests that compare written files
    // would not notice if the defaults left them out.
    p.nn_hidden_nodes = 9;
    p.anova_two_way = true;
    set_default_preferences(p);
    EXPECT_EQ(4, p.nn_hidden_nodes);
    EXPECT_FALSE(p.anova_two_way);
}

}  // namespace

namespace {

// The counters' bounds come from the table the reader holds values to: a value
// beyond them in a file is read as the bound the windows' counters stop at.
TEST(PreferenceLimits, TheCountersBoundsAreTheReadersLimits) {
    struct Case {
        const char* key;
        // The pointer to member serves twice: it asks preference_limits for the bounds and then
        // picks the same field out of the settings just read.
        int Preferences::*field;
        double lo, hi;
    } cases[] = {
        {"numb_bars", &Preferences::numb_bars, 1, 50},
        {"ga_cycles", &Preferences::ga_cycles, 1, 50000},
        {"ga_poolsize", &Preferences::ga_poolsize, 1, 256},
        {"ga_bitsize", &Preferences::ga_bitsize, 1, 100},
        {"ga_tolerance", &Preferences::ga_tolerance, 0, 1000},
        {"nn_cycles", &Preferences::nn_cycles, 0, 50000},
    };
    for (const Case& c : cases) {
        PreferenceLimits l = preference_limits(c.field);
        EXPECT_EQ(c.lo, l.lo) << c.key;
        EXPECT_EQ(c.hi, l.hi) << c.key;
        // The leading blank separates the key from the number, which puts a minus sign at
        // value[1]. Both numbers fit in an int, so it is the limit that changes them and not an
        // overflow: numb_bars reads 99999999 as 50 and -99999999 as 1.
        for (const char* value : {" 99999999", " -99999999"}) {
            Preferences p;
            set_default_preferences(p);
            Output out;
            std::string line = std::string(c.key) + value + "\n";
            // The stream reads straight from the string's own memory, so line has to live until
            // fclose. Mode "r" means nothing is written through the cast pointer.
            FILE* f = fmemopen((void*)line.data(), line.size(), "r");
            read_preferences(f, p, out);
            fclose(f);
            EXPECT_EQ(value[1] == '-' ? l.lo : l.hi, p.*c.field) << c.key << value;
        }
    }
    // nn_learn is a float and does not fit the table of int fields. Its bounds match the rows in
    // EveryKeyIsReadLimitedAndWrittenByItsRow, where 25 becomes 20 and -1 becomes 0.
    PreferenceLimits learn = preference_limits(&Preferences::nn_learn);
    EXPECT_EQ(0, learn.lo);
    EXPECT_EQ(20, learn.hi);
}

}  // namespace
