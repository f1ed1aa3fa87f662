// The preferences record, mirrored by ~/.zorvatrc, and the help-directory probe.
#pragma once

#include <cstdio>

#include "core/file_ptr.h"
#include "zorvat.h"

class Output;

struct Preferences {
    // Section I: flags.
    int quick_dropping, graph_key_on, graph_overwrite_on, graph_normal_on, ga_force, ga_cross_ok,
        ga_mutate_ok, ga_perturbe_ok, pearls_of_wisdom, nn_annealing, nn_pictex, balloon_help,
        assume_sample;
    // Section II: parameters.
    float missing_value;
    int numb_bars, ga_cycles, nn_cycles;
    float nn_learn;
    int nn_squash, ga_update, ga_mutate, ga_maxreal, ga_bitsize, ga_poolsize, ga_swap, ga_cross,
        ga_perturbe, ga_tolerance, main_font;
    // Section III: strings.
    char graph_output_format[TEXT_SIZE], graph_output_options[TEXT_SIZE],
        gnuplot_geometry[TEXT_SIZE], print_command[TEXT_SIZE], tex_command[TEXT_SIZE],
        dviview_command[TEXT_SIZE], dviprint_command[TEXT_SIZE], tex_preamble[TEXT_SIZE],
        tex_graphmacrol[TEXT_SIZE], tex_graphmacror[TEXT_SIZE];

    // Working values reset with the defaults but never written to the file.
    int nn_hidden_nodes;
    bool anova_two_way;

    // Filled once at start-up by probe_help_dir.
    char help_dir[TEXT_SIZE];
    int help_topic[HELP_TOPICS];
};

extern const char* const HELP_TOPIC_FILES[HELP_TOPICS];

// $HOME/.zorvatrc, the one place the preferences live; false without HOME or when
// the path would not fit.
bool preferences_file_path(char (&path)[TEXT_SIZE]);

// What a numeric preference may hold, from the preferences table: the file's
// reader holds a value within it, and every counter that sets the preference (the
// preferences window, the fits' windows, the graph window's Bars, a script's
// keyword) has these bounds.
struct PreferenceLimits {
    double lo, hi;
};
PreferenceLimits preference_limits(int Preferences::*field);
PreferenceLimits preference_limits(float Preferences::*field);

// Every field to its default.
void set_default_preferences(Preferences& p);
void read_preferences(FILE* stream, Preferences& p, Output& out);
bool is_preference_key(const char* name);
// Returns 0 when every write and the flush succeeded.
int write_preferences(FILE* stream, const Preferences& p);

enum PreferencesOutcome {
    PREFERENCES_READ,
    PREFERENCES_CREATED,      // with the values in memory
    PREFERENCES_UNAVAILABLE,  // neither readable nor creatable, or no HOME
    PREFERENCES_UNREADABLE,   // there, but no regular file of a sane size: defaults used
};
// Larger than any preferences file the program writes (39 lines of at most a
// line buffer each) by far; a bigger one is no preferences file.
const long long PREFERENCES_FILE_MAX = 1 << 20;
// The preferences file opened for reading, or null with the reason in *error.
FilePtr open_preferences_file(const char* path, int* error);
PreferencesOutcome load_or_create_preferences(Preferences& p, Output& out);
void probe_help_dir(Preferences& p);
// A help file is shown only when it is a regular file of at most this size: a
// FIFO among them would block, a link to /dev/zero never end.
const long long HELP_FILE_MAX = 1 << 20;
bool help_file_readable(const char* path);
