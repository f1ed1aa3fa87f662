#include "config/preferences.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "core/numbers.h"
#include "core/workbench.h"
#include "output/output.h"

const char* const HELP_TOPIC_FILES[HELP_TOPICS] = {
    "general.help", "file.help", "data.help",     "log.help",     "graph.help",
    "analysis.help", "test.help", "filter.help", "license.help", "tutorial.help"};

namespace {

enum KeyType { FLAG, INTEGER, REAL, STRING };

struct Key {
    const char* name;
    KeyType type;
    void* field;
};

#define FIELD(type, name) Key{#name, type, &p.name}

// The keys in the order the file lists them.
template <class P>
auto keys_of(P& p) {
    return std::array<Key, 39>{{
        FIELD(FLAG, quick_dropping), FIELD(FLAG, graph_key_on),
        FIELD(FLAG, graph_overwrite_on), FIELD(FLAG, graph_normal_on), FIELD(FLAG, ga_force),
        FIELD(FLAG, ga_cross_ok), FIELD(FLAG, ga_mutate_ok), FIELD(FLAG, ga_perturbe_ok),
        FIELD(FLAG, pearls_of_wisdom), FIELD(FLAG, nn_annealing), FIELD(FLAG, nn_pictex),
        FIELD(FLAG, balloon_help), FIELD(FLAG, assume_sample),
        FIELD(REAL, missing_value), FIELD(INTEGER, numb_bars), FIELD(INTEGER, ga_cycles),
        FIELD(INTEGER, nn_cycles), FIELD(REAL, nn_learn), FIELD(INTEGER, nn_squash),
        FIELD(INTEGER, ga_update), FIELD(INTEGER, ga_mutate), FIELD(INTEGER, ga_maxreal),
        FIELD(INTEGER, ga_bitsize), FIELD(INTEGER, ga_poolsize), FIELD(INTEGER, ga_swap),
        FIELD(INTEGER, ga_cross), FIELD(INTEGER, ga_perturbe), FIELD(INTEGER, ga_tolerance),
        FIELD(INTEGER, main_font),
        FIELD(STRING, graph_output_format), FIELD(STRING, graph_output_options),
        FIELD(STRING, gnuplot_geometry), FIELD(STRING, print_command),
        FIELD(STRING, tex_command), FIELD(STRING, dviview_command),
        FIELD(STRING, dviprint_command), FIELD(STRING, tex_preamble),
        FIELD(STRING, tex_graphmacrol), FIELD(STRING, tex_graphmacror),
    }};
}

#undef FIELD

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

void copy_text(char* field, const char* text) { snprintf(field, TEXT_SIZE, "%s", text); }

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Values only a hand-edited file can put outside what the windows' counters allow
// (the histogram's Bars, the fits' settings); the fits divide by some of them and
// size arrays by others.
void limit_preferences(Preferences& p) {
    p.numb_bars = clamp(p.numb_bars, 1, 50);
    p.ga_cycles = clamp(p.ga_cycles, 1, 50000);
    p.ga_update = clamp(p.ga_update, 1, 50000);
    p.ga_mutate = clamp(p.ga_mutate, 1, 50000);
    p.ga_perturbe = clamp(p.ga_perturbe, 1, 50000);
    p.ga_cross = clamp(p.ga_cross, 1, 50000);
    p.ga_maxreal = clamp(p.ga_maxreal, 1, 1000);
    p.ga_bitsize = clamp(p.ga_bitsize, 1, 100);
    p.ga_poolsize = clamp(p.ga_poolsize, 1, 256);
    p.ga_swap = clamp(p.ga_swap, 1, 256);
    p.ga_tolerance = clamp(p.ga_tolerance, 0, 1000);
    p.nn_squash = clamp(p.nn_squash, 1, 3);
    p.nn_cycles = clamp(p.nn_cycles, 0, 50000);
    if (!(p.nn_learn >= 0.0f)) p.nn_learn = 0.0f;
    if (p.nn_learn > 20.0f) p.nn_learn = 20.0f;
}

void skip_white_space(FILE* f) {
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
        if (n < TEXT_SIZE - 1) line[n++] = (char)c;
        c = getc(f);
    }
    line[n] = '\0';
    skip_white_space(f);
    return true;
}

}  // namespace

bool is_preference_key(const char* name) {
    Preferences p;
    for (const Key& k : keys_of(p))
        if (strcmp(k.name, name) == 0) return true;
    return false;
}

void set_default_preferences(Preferences& p, WindowGeometry* geometry) {
    p.quick_dropping = 0;
    p.graph_key_on = 0;
    p.graph_overwrite_on = 1;
    p.graph_normal_on = 1;
    p.ga_force = 1;
    p.ga_cross_ok = 1;
    p.ga_mutate_ok = 1;
    p.ga_perturbe_ok = 1;
    p.pearls_of_wisdom = 1;
    p.nn_annealing = 0;
    p.nn_pictex = 0;
    p.balloon_help = 1;
    p.assume_sample = 0;
    p.missing_value = -999999.0f;
    p.numb_bars = 9;
    p.ga_cycles = 500;
    p.nn_cycles = 1000;
    p.nn_learn = 0.1f;
    p.nn_squash = 3;
    p.ga_update = 10;
    p.ga_mutate = 500;
    p.ga_maxreal = 500;
    p.ga_bitsize = 12;
    p.ga_poolsize = 100;
    p.ga_swap = 2;
    p.ga_cross = 200;
    p.ga_perturbe = 200;
    p.ga_tolerance = 0;
    p.main_font = 2;
    copy_text(p.graph_output_format, "postscript");
    copy_text(p.graph_output_options, "eps 'helvetica' 20");
    copy_text(p.gnuplot_geometry, "300x240");
    copy_text(p.print_command, "lpr");
    copy_text(p.tex_command, "tex");
    copy_text(p.dviview_command, "xdvi -expert -s 5");
    copy_text(p.dviprint_command, "dvips");
    copy_text(p.tex_preamble, "\\input epsf \\input pictex");
    copy_text(p.tex_graphmacrol, "\\midinsert\\centerline{\\epsfbox{");
    copy_text(p.tex_graphmacror, "}}\\endinsert");
    p.nn_hidden_nodes = 4;
    p.anova_two_way = 0;
    if (geometry)
        for (int i = 0; i < GEOMETRY_SLOTS; i++) geometry[i] = WindowGeometry{};
}

void read_preferences(FILE* stream, Preferences& p, Output& out) {
    auto keys = keys_of(p);
    char line[TEXT_SIZE];
    int number = 0;
    // Every line starts at its key, the first one too: a string value is found by
    // the key's length.
    skip_white_space(stream);
    while (read_line(stream, line)) {
        number++;
        char key[TEXT_SIZE] = "", word[TEXT_SIZE] = "";
        if (sscanf(line, "%1023s %1023s", key, word) < 1) continue;
        if (key[0] == '#') continue;
        bool known = false;
        for (const Key& k : keys) {
            if (strcmp(k.name, key) != 0) continue;
            known = true;
            switch (k.type) {
                case FLAG:
                case INTEGER: parse_d_value(word, static_cast<int*>(k.field)); break;
                case REAL: {
                    float* field = static_cast<float*>(k.field);
                    *field = parse_f_item(word, *field);
                    break;
                }
                case STRING: {
                    size_t len = strlen(key);
                    const char* value = line[len] ? line + len + 1 : "";
                    copy_text(static_cast<char*>(k.field), value);
                    break;
                }
            }
        }
        if (!known)
            out.print_linef("err", "Bad option in line %d of ~/.zorvatrc. Line reads: %s\n",
                            number, line);
    }
    limit_preferences(p);
}

int write_preferences(FILE* stream, const Preferences& prefs) {
    Preferences p = prefs;
    auto keys = keys_of(p);
    for (const char* line : HEADER) fputs(line, stream);
    for (const Key& k : keys) {
        if (k.type == REAL && k.field == &p.missing_value)
            for (const char* line : SECTION_II) fputs(line, stream);
        if (k.type == STRING && k.field == &p.graph_output_format)
            for (const char* line : SECTION_III) fputs(line, stream);
        switch (k.type) {
            case FLAG:
            case INTEGER: fprintf(stream, "%s %d\n", k.name, *static_cast<int*>(k.field)); break;
            case REAL: fprintf(stream, "%s %f\n", k.name, *static_cast<float*>(k.field)); break;
            case STRING: fprintf(stream, "%s %s\n", k.name, static_cast<char*>(k.field)); break;
        }
    }
    return fflush(stream) == 0 && !ferror(stream) ? 0 : -1;
}

int load_or_create_preferences(Preferences& p, Output& out) {
    const char* home = getenv("HOME");
    if (!home) return -2;
    char path[TEXT_SIZE];
    if (snprintf(path, sizeof path, "%s/.zorvatrc", home) >= (int)sizeof path) return -2;
    if (FILE* f = fopen(path, "r")) {
        read_preferences(f, p, out);
        fclose(f);
        return 0;
    }
    FILE* f = fopen(path, "w");
    if (!f) return -2;
    int failed = write_preferences(f, p);
    if (fclose(f) != 0) failed = -1;
    return failed ? -2 : 1;
}

void probe_help_dir(Preferences& p) {
    for (int& flag : p.help_topic) flag = 0;
    const char* dir = getenv("ZORVAT_HELPDIR");
    if (dir && *dir) {
        size_t len = strlen(dir);
        snprintf(p.help_dir, sizeof p.help_dir, "%s%s", dir, dir[len - 1] == '/' ? "" : "/");
    } else {
        copy_text(p.help_dir, "/usr/local/zorvat/help/");
    }
    for (int k = 0; k < HELP_TOPICS; k++) {
        char path[2 * TEXT_SIZE];
        snprintf(path, sizeof path, "%s%s", p.help_dir, HELP_TOPIC_FILES[k]);
        if (FILE* f = fopen(path, "r")) {
            p.help_topic[k] = 1;
            fclose(f);
        }
    }
}
