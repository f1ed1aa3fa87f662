/*
 * Keeps the preferences record and its text file in step through one table, KEYS, which ties a
 * setting's name in the file to its field, its default and its limits. Setting defaults, reading,
 * writing and the limits given to the counters all loop over that table, so a new setting needs a
 * field and a row there. Reading lays the file over what the record already holds, so the defaults
 * must be set first at start-up. A separate probe finds the help directory and notes which topic
 * files can be opened.
 */
#include "config/preferences.h"

#include <array>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <span>

#include "core/file_ptr.h"
#include "core/files.h"
#include "core/numbers.h"
#include "workbench/workbench.h"
#include "output/output.h"

// The build names the installed help directory; /usr/local is the default prefix.
#ifndef ZORVAT_HELP_DIR
#define ZORVAT_HELP_DIR "/usr/local/zorvat/help/"
#endif

// The position in this list is the topic's index in Preferences::help_topic too, so probe_help_dir
// relies on the two staying in the same order.
const char* const HELP_TOPIC_FILES[HELP_TOPICS] = {
    "general.help",  "file.help", "data.help",   "log.help",     "graph.help",
    "analysis.help", "test.help", "filter.help", "license.help", "tutorial.help"};

namespace {

// The type decides which member pointer of a Key is used, how the value is parsed and printed, and
// which section of the file it falls in.
enum KeyType { FLAG, INTEGER, REAL, STRING };

// Where a read holds a number that a hand-edited file put outside what the
// windows' counters allow (the histogram's Bars, the fits' settings): the fits
// divide by some of these values and size arrays by others.
struct Limits {
    // A separate switch is needed because 0 to 0 would otherwise read as a real range; with apply
    // false the value is left as it was read.
    bool apply = false;
    double lo = 0, hi = 0;
};
constexpr Limits within(double lo, double hi) { return Limits{true, lo, hi}; }

// One key of the file: its field, its default and its limits.
struct Key {
    const char* name;
    KeyType type;
    // One of these three pointers is set, the one that matches type. The functions below pick it
    // by type and use it without a null test, so rows should be built with the helpers flag,
    // integer, real and text.
    int Preferences::*whole = nullptr;               // FLAG, INTEGER
    float Preferences::*real = nullptr;              // REAL
    char (Preferences::*text)[TEXT_SIZE] = nullptr;  // STRING
    // A double holds any int or float default exactly, so the casts back in set_default lose
    // nothing.
    double number = 0;                               // the default of a number
    const char* words = "";                          // the default of a string
    Limits limits = {};
};

constexpr Key flag(const char* name, int Preferences::*field, int value) {
    return Key{.name = name, .type = FLAG, .whole = field, .number = (double)value};
}
constexpr Key integer(const char* name, int Preferences::*field, int value, Limits l = {}) {
    return Key{.name = name, .type = INTEGER, .whole = field, .number = (double)value, .limits = l};
}
constexpr Key real(const char* name, float Preferences::*field, float value, Limits l = {}) {
    return Key{.name = name, .type = REAL, .real = field, .number = value, .limits = l};
}
constexpr Key text(const char* name, char (Preferences::*field)[TEXT_SIZE], const char* value) {
    return Key{.name = name, .type = STRING, .text = field, .words = value};
}

// In the order the file lists them; the reader does not depend on it.
constexpr Key KEYS[] = {
    flag("quick_dropping", &Preferences::quick_dropping, 0),
    flag("graph_key_on", &Preferences::graph_key_on, 0),
    flag("graph_overwrite_on", &Preferences::graph_overwrite_on, 1),
    flag("graph_normal_on", &Preferences::graph_normal_on, 1),
    flag("ga_force", &Preferences::ga_force, 1),
    flag("ga_cross_ok", &Preferences::ga_cross_ok, 1),
    flag("ga_mutate_ok", &Preferences::ga_mutate_ok, 1),
    flag("ga_perturbe_ok", &Preferences::ga_perturbe_ok, 1),
    flag("pearls_of_wisdom", &Preferences::pearls_of_wisdom, 1),
    flag("nn_annealing", &Preferences::nn_annealing, 0),
    flag("nn_pictex", &Preferences::nn_pictex, 0),
    flag("balloon_help", &Preferences::balloon_help, 1),
    flag("assume_sample", &Preferences::assume_sample, 0),
    real("missing_value", &Preferences::missing_value, -999999.0f),
    integer("numb_bars", &Preferences::numb_bars, 9, within(1, 50)),
    integer("ga_cycles", &Preferences::ga_cycles, 500, within(1, 50000)),
    integer("nn_cycles", &Preferences::nn_cycles, 1000, within(0, 50000)),
    real("nn_learn", &Preferences::nn_learn, 0.1f, within(0, 20)),
    integer("nn_squash", &Preferences::nn_squash, 3, within(1, 3)),
    integer("ga_update", &Preferences::ga_update, 10, within(1, 50000)),
    integer("ga_mutate", &Preferences::ga_mutate, 500, within(1, 50000)),
    integer("ga_maxreal", &Preferences::ga_maxreal, 500, within(1, 1000)),
    integer("ga_bitsize", &Preferences::ga_bitsize, 12, within(1, 100)),
    integer("ga_poolsize", &Preferences::ga_poolsize, 100, within(1, 256)),
    integer("ga_swap", &Preferences::ga_swap, 2, within(1, 256)),
    integer("ga_cross", &Preferences::ga_cross, 200, within(1, 50000)),
    integer("ga_perturbe", &Preferences::ga_perturbe, 200, within(1, 50000)),
    integer("ga_tolerance", &Preferences::ga_tolerance, 0, within(0, 1000)),
    integer("main_font", &Preferences::main_font, 2),
    text("graph_output_format", &Preferences::graph_output_format, "postscript"),
    text("graph_output_options", &Preferences::graph_output_options, "eps 'helvetica' 20"),
    text("gnuplot_geometry", &Preferences::gnuplot_geometry, "300x240"),
    text("print_command", &Preferences::print_command, "lpr"),
    text("tex_command", &Preferences::tex_command, "tex"),
    text("dviview_command", &Preferences::dviview_command, "xdvi -expert -s 5"),
    text("dviprint_command", &Preferences::dviprint_command, "dvips"),
    text("tex_preamble", &Preferences::tex_preamble, "\\input epsf \\input pictex"),
    text("tex_graphmacrol", &Preferences::tex_graphmacrol, "\\midinsert\\centerline{\\epsfbox{"),
    text("tex_graphmacror", &Preferences::tex_graphmacror, "}}\\endinsert"),
};

const char* const HEADER[] = {
    "#-----------------------------------------------------\n",
    "#  This file was automatically created by zorvat\t\n",
    "#\t\t\t\t\t\t\t\n",
    "#  It includes default settings for all user\t\t\n",
    "#  configurable options.\t\t\t\t\n",
    "#\t\t\t\t\t\t\t\n",
    "#  It is safer to edit this file from zorvat\t\t\n",
    "#  (using the preferences button) than it is to\t\n",
    "#  manually edit it.\t\t\t\t\t\n",
    "#-----------------------------------------------------\n",
    "#  SECTION I - flags \t\t\t\t\t\n",
    "#  1 = True, 0 = False\t\t\t\t\n",
    "#\t\t\t\t\t\t\t\n",
};
const char* const SECTION_II[] = {
    "#\t\t\t\t\t\t\t\n",
    "#  SECTION II - parameters\t\t\t\t\n",
    "#  missing_value and nn_learn are read as floats\t\n",
    "#  all others are integers\t\t\t\t\n",
    "#\t\t\t\t\t\t\t\n",
};
const char* const SECTION_III[] = {
    "#\t\t\t\t\t\t\t\n",
    "#  SECTION III - Strings\t\t\t\t\n",
    "#  read as free form strings from one character\t\n",
    "#  after the variable\t\t\t\t\t\n",
    "#\t\t\t\t\t\t\t\n",
};

// Text longer than TEXT_SIZE-1 characters is cut, and the field is terminated in either case.
void copy_text(char* field, const char* text) { snprintf(field, TEXT_SIZE, "%s", text); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Pulls one number to the nearest end of its range: numb_bars has 1 to 50, so 0 becomes 1 and 200
// becomes 50. Flags and strings carry no limits and return at once, which is why the else branch
// can take whole as set.
void hold_to_limits(const Key& k, Preferences& p) {
    if (!k.limits.apply) return;
    if (k.type == REAL) {
        float& v = p.*k.real;
        float lo = (float)k.limits.lo, hi = (float)k.limits.hi;
        if (!(v >= lo)) v = lo;  // NaN too
        if (v > hi) v = hi;
    } else {
        p.*k.whole = clamp(p.*k.whole, (int)k.limits.lo, (int)k.limits.hi);
    }
}

void set_default(const Key& k, Preferences& p) {
    switch (k.type) {
        case FLAG:
        case INTEGER: p.*k.whole = (int)k.number; break;
        case REAL: p.*k.real = (float)k.number; break;
        case STRING: copy_text(p.*k.text, k.words); break;
    }
}

// line is the whole line, key its first word and word its second.
void read_value(const Key& k, Preferences& p, const char* line, const char* key, const char* word) {
    switch (k.type) {
        case FLAG:
        case INTEGER: parse_d_value(word, &(p.*k.whole)); break;
        case REAL: p.*k.real = parse_f_item(word, p.*k.real); break;
        case STRING: {
            // The value begins one character after the key and keeps its inner spaces. For
            // "print_command lpr -h" the key is 13 long, line[13] is the space and the value is
            // "lpr -h". A key with nothing after it gives an empty string, and the test keeps the
            // pointer from passing the terminator.
            size_t len = strlen(key);
            const char* value = line[len] ? line + len + 1 : "";
            copy_text(p.*k.text, value);
            break;
        }
    }
}

void write_value(FILE* stream, const Key& k, const Preferences& p) {
    switch (k.type) {
        case FLAG:
        case INTEGER: fprintf(stream, "%s %d\n", k.name, p.*k.whole); break;
        // %f writes six decimals, so 0.1 goes out as 0.100000 and finer digits are lost when the
        // file is read back.
        case REAL: fprintf(stream, "%s %f\n", k.name, p.*k.real); break;
        // The single space matters: read_value skips exactly one character between the key and the
        // text.
        case STRING: fprintf(stream, "%s %s\n", k.name, p.*k.text); break;
    }
}

// The comment lines before a section's first key.
std::span<const char* const> section_opening(KeyType type) {
    // Whole and real parameters are mixed in the table, so both types must give the same array;
    // write_preferences sees a new section when the array changes.
    switch (type) {
        case FLAG: return HEADER;
        case INTEGER:
        case REAL: return SECTION_II;
        case STRING: break;
    }
    return SECTION_III;
}

// Passes over blank lines and indentation and puts the first other character back, so the next
// getc delivers it as the start of a line.
void skip_white_space(FILE* f) {
    // An int, not a char, so that EOF stays distinct from any byte of the file.
    int c;
    while ((c = getc(f)) != EOF && (c == '\n' || c == ' ' || c == '\t' || c == '\r')) {
    }
    if (c != EOF) ungetc(c, f);
}

// Reads one line of at most TEXT_SIZE-1 characters (the rest of a longer line is
// dropped), then skips the white space that follows. False at end of file.
bool read_line(FILE* f, char* line) {
    int c = getc(f);
    if (c == EOF) return false;
    size_t n = 0;
    while (c != EOF && c != '\n') {
        // Characters past the buffer are read but not stored; otherwise the tail of a long line
        // would come back as a line of its own and be taken for a key.
        if (n < TEXT_SIZE - 1) line[n++] = (char)c;
        c = getc(f);
    }
    line[n] = '\0';
    skip_white_space(f);
    return true;
}

}  // namespace

bool is_preference_key(const char* name) {
    for (const Key& k : KEYS)
        if (strcmp(k.name, name) == 0) return true;
    return false;
}

// Finds the row by its member pointer. A setting without limits, such as main_font, gets the whole
// range of int, as does a field that is not in the table.
PreferenceLimits preference_limits(int Preferences::*field) {
    for (const Key& k : KEYS)
        if (k.whole == field && k.limits.apply) return {k.limits.lo, k.limits.hi};
    return {INT_MIN, INT_MAX};
}

// The lower end is -FLT_MAX because FLT_MIN is the smallest positive normal float, not the most
// negative one. missing_value gets this open range.
PreferenceLimits preference_limits(float Preferences::*field) {
    for (const Key& k : KEYS)
        if (k.real == field && k.limits.apply) return {k.limits.lo, k.limits.hi};
    return {-FLT_MAX, FLT_MAX};
}

// The last two fields have no row in KEYS, so they are set by hand. help_dir and help_topic are
// left alone, which lets the defaults be restored later without a new probe.
void set_default_preferences(Preferences& p) {
    for (const Key& k : KEYS) set_default(k, p);
    p.nn_hidden_nodes = 4;
    p.anova_two_way = false;
}

// Changes only the settings the file names; the rest keep the values they had. If a key appears
// twice the later line is applied last. An unknown key is reported and skipped, and reading goes
// on.
void read_preferences(FILE* stream, Preferences& p, Output& out) {
    char line[TEXT_SIZE];
    int number = 0;
    // Every line starts at its key, the first one too: a string value is found by
    // the key's length.
    skip_white_space(stream);
    while (read_line(stream, line)) {
        number++;
        char key[TEXT_SIZE] = "", word[TEXT_SIZE] = "";
        // A key with no second word still counts as a match and leaves word empty. The widths
        // leave room for the terminator in buffers of 1024, so they must change along with
        // TEXT_SIZE.
        if (sscanf(line, "%1023s %1023s", key, word) < 1) continue;
        if (key[0] == '#') continue;
        bool known = false;
        for (const Key& k : KEYS) {
            if (strcmp(k.name, key) != 0) continue;
            known = true;
            read_value(k, p, line, key, word);
        }
        if (!known)
            out.print_linef("err", "Bad option in line %d of ~/.zorvatrc. Line reads: %s\n", number,
                            line);
    }
    // Runs once after the last line and over the whole table, so a number that was out of range
    // before the read is pulled in as well, even if the file does not mention it.
    for (const Key& k : KEYS) hold_to_limits(k, p);
}

int write_preferences(FILE* stream, const Preferences& p) {
    // Remembers which section's comment lines were written last. Starting at null makes the first
    // key print the header; after that the lines appear only where the array differs, as between
    // main_font and graph_output_format. Rows of one section must therefore stand together in
    // KEYS, or its heading is written again.
    const char* const* opened = nullptr;
    for (const Key& k : KEYS) {
        std::span<const char* const> opening = section_opening(k.type);
        if (opening.data() != opened) {
            for (const char* line : opening) fputs(line, stream);
            opened = opening.data();
        }
        write_value(stream, k, p);
    }
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier in the loop.
    return fflush(stream) == 0 && !ferror(stream) ? 0 : -1;
}

bool preferences_file_path(char (&path)[TEXT_SIZE]) {
    const char* home = getenv("HOME");
    // A cut path would name some other file.
    return home && snprintf(path, sizeof path, "%s/.zorvatrc", home) < (int)sizeof path;
}

// Tries to read first and creates the file only when the open failed because nothing was there.
// The caller must have filled p beforehand, since p is both the base for reading and the content
// of a new file.
PreferencesOutcome load_or_create_preferences(Preferences& p, Output& out) {
    char path[TEXT_SIZE];
    if (!preferences_file_path(path)) return PREFERENCES_UNAVAILABLE;
    int error = 0;
    if (FilePtr f = open_preferences_file(path, &error)) {
        read_preferences(f.get(), p, out);
        return PREFERENCES_READ;
    }
    // Only a file that is not there is made; anything else in its place stays.
    if (error != ENOENT) return PREFERENCES_UNREADABLE;
    // write_preferences returns 0 for success while the callback answers true for it, hence the
    // comparison.
    ReplaceResult made =
        replace_file(path, [&p](FILE* f) { return write_preferences(f, p) == 0; });
    return made.done() ? PREFERENCES_CREATED : PREFERENCES_UNAVAILABLE;
}

FilePtr open_preferences_file(const char* path, int* error) {
    return open_regular_file(path, error, PREFERENCES_FILE_MAX);
}

bool help_file_readable(const char* path) {
    int error = 0;
    return open_regular_file(path, &error, HELP_FILE_MAX) != nullptr;
}

// Picks the help directory and then tries each topic file in it. A ZORVAT_HELPDIR that is set but
// empty counts as not set.
void probe_help_dir(Preferences& p) {
    // Cleared first because the loop below only ever sets a flag to 1.
    for (int& flag : p.help_topic) flag = 0;
    const char* dir = getenv("ZORVAT_HELPDIR");
    if (dir && *dir) {
        size_t len = strlen(dir);
        // File names are appended directly, so the directory must end in a slash: "/opt/help"
        // becomes "/opt/help/". The test above ensures dir is not empty, so len - 1 is a valid
        // index.
        snprintf(p.help_dir, sizeof p.help_dir, "%s%s", dir, dir[len - 1] == '/' ? "" : "/");
    } else {
        copy_text(p.help_dir, ZORVAT_HELP_DIR);
    }
    for (int k = 0; k < HELP_TOPICS; k++) {
        // Twice the usual size, because help_dir alone may fill TEXT_SIZE and the file name still
        // has to follow it.
        char path[2 * TEXT_SIZE];
        snprintf(path, sizeof path, "%s%s", p.help_dir, HELP_TOPIC_FILES[k]);
        if (help_file_readable(path)) p.help_topic[k] = 1;
    }
}
