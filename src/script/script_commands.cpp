/*
 * Turns the lines of a script into requests, runs them, and writes requests back as lines. Each
 * entry of COMMANDS joins a name, positional slots and keywords with a codec that reads, runs and
 * writes, and some add a check of the words. Reading needs the dataset, since variable names
 * become slot numbers; running calls the procedures the windows use; writing goes through
 * LineWriter, which aborts on a keyword the command's entry does not list. A refusal sets the
 * failed flag of the dialogs, which stops the script, and state that lasts between lines lives in
 * the Batch.
 */
#include "script/script_commands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/control_bytes.h"
#include "config/preferences_commands.h"
#include "core/file_ptr.h"
#include "core/files.h"
#include "core/numbers.h"
#include "data/ascii_import.h"
#include "data/commands.h"
#include "data/csv_export.h"
#include "data/csv_import.h"
#include "data/data_file.h"
#include "data/generate.h"
#include "data/input.h"
#include "data/sqlite_import.h"
#include "data/stat_import.h"
#include "data/zvd_file.h"
#include "fit/ga_fit.h"
#include "fit/nn_fit.h"
#include "graph/gnuplot.h"
#include "graph/plot.h"
#include "output/logs.h"
#include "output/table_export.h"
#include "script/startup_options.h"
#include "stats/anova.h"
#include "stats/correlation.h"
#include "stats/filters.h"
#include "stats/group_commands.h"
#include "stats/logit.h"
#include "stats/regression.h"
#include "stats/summarize.h"
#include "stats/tests.h"

// Formats into a fixed buffer, so a long message is cut at TEXT_SIZE - 1 bytes. The batch loop
// looks at the failed flag before it takes the next line, but the command in progress goes on
// until its own code returns, so callers return right after this.
void Batch::fail(const char* format, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    dialogs.report(text, "", "");
    dialogs.failed = true;
}

// Searches only this command's keywords and gives null for a word that is not among them. The
// result points into the command's own list, so it is good only as long as the command is.
const Keyword* Command::keyword(const std::string& word) const {
    for (const Keyword& k : keywords)
        if (word == k.word) return &k;
    return nullptr;
}

// The line starts with the command's name, so each later part only has to bring the space in front
// of it.
LineWriter::LineWriter(const Command& c) : command_(c), line_(c.name) {}

LineWriter& LineWriter::add(const std::string& text) {
    line_ += ' ';
    line_ += text;
    return *this;
}

// For text that comes from the user, such as paths, names and labels, which may need quotes to be
// read back as one word.
LineWriter& LineWriter::word(const std::string& text) { return add(quote_word(text)); }

LineWriter& LineWriter::bare(const std::string& text) {
    // The script's own words never need quotes; one that would is the caller's fault.
    // A keyword of another command is no keyword here (generate's key "missing", a
    // keyword of import).
    bool needs_quotes = quote_word(text) != text && !is_script_keyword(text);
    // Under generate the calculator key "missing" passes, because generate's own keywords are
    // from, to, desc and continue; "to" written bare would abort, as it would be read back as the
    // start of a range.
    if (needs_quotes || command_.keyword(text)) {
        fprintf(stderr, "zorvat: %s cannot write \"%s\" bare\n", command_.name, text.c_str());
        abort();
    }
    return add(text);
}

// The keyword must be in the command's entry with the same type. A write function that no longer
// agrees with its entry therefore aborts here, before a line that cannot be read back is recorded.
LineWriter& LineWriter::keyword(const char* keyword, KeywordType type) {
    const Keyword* k = command_.keyword(keyword);
    if (!k || k->type != type) {
        fprintf(stderr, "zorvat: the command table gives %s no keyword %s of this type\n",
                command_.name, keyword);
        abort();
    }
    return add(keyword);
}

// Names are written in the order of the slots given. A slot outside the dataset, such as a
// negative one, leaves no trace in the line.
LineWriter& LineWriter::names(const Dataset& d, const std::vector<int>& slots) {
    for (int v : slots)
        if (v >= 0 && v < d.variable_count) word(d.variables[v].name);
    return *this;
}

// Writes only a bound that differs from the counters' starting value for this dataset, because the
// reader fills in the same value for a bound left out. With starting values 1 and 50, the range 1
// to 20 is written as "to 20" and the range 1 to 50 as nothing.
LineWriter& LineWriter::range(const Dataset& d, int from, int to) {
    RangeCounters r = range_counters_for(d);
    if (from != r.from_value) whole("from", from);
    if (to != r.to_value) whole("to", to);
    return *this;
}

LineWriter& LineWriter::whole(const char* k, int n) {
    return keyword(k, KEY_WHOLE).add(std::to_string(n));
}

LineWriter& LineWriter::real(const char* k, double x) {
    return keyword(k, KEY_REAL).add(exact_number(x));
}

LineWriter& LineWriter::text(const char* k, const std::string& value) {
    return keyword(k, KEY_TEXT).word(value);
}

LineWriter& LineWriter::flag(const char* k) { return keyword(k, KEY_FLAG); }

LineWriter& LineWriter::variable(const char* k, const Dataset& d, int slot) {
    keyword(k, KEY_VARIABLE);
    if (slot >= 0 && slot < d.variable_count) word(d.variables[slot].name);
    return *this;
}

namespace {

// Keywords that several commands share.
const Keyword FROM{"from", KEY_WHOLE}, TO{"to", KEY_WHOLE};
const Keyword FITTED{"fitted", KEY_TEXT}, OVERWRITE{"overwrite", KEY_FLAG};
const Keyword DESC{"desc", KEY_TEXT}, SAVE{"save", KEY_TEXT};
const Keyword TITLE{"title", KEY_TEXT}, XLABEL{"xlabel", KEY_TEXT}, YLABEL{"ylabel", KEY_TEXT};
const Keyword XRANGE{"xrange", KEY_TEXT}, YRANGE{"yrange", KEY_TEXT};
const Keyword FORMAT{"format", KEY_TEXT}, OPTIONS{"options", KEY_TEXT};

// Indexed by LogKind, so the order has to follow the enumerators: log_kind turns a position into a
// kind, and the writers turn a kind back into its word.
const char* const KIND_WORDS[LOG_KINDS] = {"standard", "tex", "html", "latex", "markdown"};

// A word that is not in the list gives LOG_STANDARD. The slot patterns of log, logging and verbose
// spell out the same five words, so a new kind has to be added to them as well.
LogKind log_kind(const std::string& word) {
    for (int k = 0; k < LOG_KINDS; k++)
        if (word == KIND_WORDS[k]) return (LogKind)k;
    return LOG_STANDARD;
}

// Variable names to slots, in the order of the dataset as a list box gives them;
// false (and the script stops) at a name the dataset does not hold.
bool variables(Batch& b, const Words& names, std::vector<int>& slots) {
    const Dataset& d = b.wb.data;
    // Marking the slots first and collecting them afterwards puts them in dataset order and drops
    // repeats: with variables a, b and c in slots 0 to 2, the names "c a c" give 0 and 2. Found
    // slots are appended, so callers start with an empty list, and an unknown name returns before
    // anything is added.
    std::vector<bool> chosen(d.variable_count, false);
    for (const std::string& name : names) {
        int found = -1;
        for (int v = 0; v < d.variable_count && found < 0; v++)
            if (name == d.variables[v].name) found = v;
        if (found < 0) {
            b.fail("no variable named \"%s\"", name.c_str());
            return false;
        }
        chosen[found] = true;
    }
    for (int v = 0; v < d.variable_count; v++)
        if (chosen[v]) slots.push_back(v);
    return true;
}

// Uses variables() for a single name, so an unknown one stops the script with the same message.
// *slot is then left as it was, which for an optional variable means still unset.
bool variable(Batch& b, const std::string& name, int* slot) {
    std::vector<int> one;
    if (!variables(b, Words{name}, one)) return false;
    *slot = one[0];
    return true;
}

// From and To as the window's counters would hold them.
void range(Batch& b, const Args& a, int* from, int* to) {
    // A bound left out takes the starting value of the window's counter, and both bounds pass
    // through within_counters whether they were given or not. LineWriter::range leaves out these
    // same starting values, which is what lets a shortened line read back as the same request.
    RangeCounters r = range_counters_for(b.wb.data);
    *from = within_counters(b.wb.data, a.whole("from").value_or(r.from_value));
    *to = within_counters(b.wb.data, a.whole("to").value_or(r.to_value));
}

// The lines no window runs.

bool read_answer(Batch&, const Args& a, AnswerRequest& r) {
    r.word = a.word(0);
    return true;
}
// The word waits in the dialogs for the next command. The batch loop drops it after any command
// other than answer, used or not, so one answer serves only the command that follows it, and a
// second answer line in between replaces it.
void run_answer(Batch& b, const AnswerRequest& r) { b.dialogs.answer = r.word; }
void write_answer(LineWriter& w, const Workbench&, const AnswerRequest& r) { w.word(r.word); }

// Like the other checks, this returns an empty string when the words are right and otherwise what
// should have stood there. The length test keeps the number well within strtoull's range before it
// is compared: 4294967295 passes, 4294967296 fails the comparison, and 00000000001 fails for its
// eleven characters. Signs are refused because only digits are accepted.
std::string check_seed(const Args& a) {
    const std::string& w = a.word(0);
    bool digits =
        !w.empty() && w.size() <= 10 && w.find_first_not_of("0123456789") == std::string::npos;
    if (digits && strtoull(w.c_str(), nullptr, 10) <= 4294967295ULL) return "";
    return "a whole number from 0 to 4294967295 after seed";
}
bool read_seed(Batch&, const Args& a, SeedRequest& r) {
    // check_seed has limited the word to 32 bits, so the cast loses nothing.
    r.seed = (unsigned)strtoul(a.word(0).c_str(), nullptr, 10);
    return true;
}
// The fits and Generate's rand draw from the C library's one stream.
void run_seed(Batch&, const SeedRequest& r) { srand(r.seed); }
void write_seed(LineWriter& w, const Workbench&, const SeedRequest& r) {
    w.bare(std::to_string(r.seed));
}

std::string check_set(const Args& a) {
    // Only the key is checked with the words of the line; the value is left to read_preferences
    // when the command runs.
    if (is_preference_key(a.word(0).c_str())) return "";
    return "a preferences key after set, not \"" + a.word(0) + "\"";
}
bool read_set(Batch&, const Args& a, SetRequest& r) {
    r.key = a.word(0);
    r.value = a.word(1);
    return true;
}
void run_set(Batch& b, const SetRequest& r) {
    std::string line = r.key + " " + r.value + "\n";
    // The one line "KEY VALUE" is read as if it were a preferences file, so a script's setting
    // goes through the same reader as a saved one. The stream works directly on the bytes of line,
    // so the string has to be declared before f and outlive it.
    FilePtr f(fmemopen(line.data(), line.size(), "r"));
    read_preferences(f.get(), b.wb.prefs, b.wb.out);
}
void write_set(LineWriter& w, const Workbench&, const SetRequest& r) {
    w.bare(r.key).word(r.value);
}

bool read_prefs(Batch&, const Args& a, PrefsRequest& r) {
    r.defaults = a.word(0) == "defaults";
    return true;
}
void run_prefs(Batch& b, const PrefsRequest& r) {
    if (r.defaults) {
        set_default_preferences(b.wb.prefs);
        return;
    }
    load_preferences_command(b.wb, b.host);
}
void write_prefs(LineWriter& w, const Workbench&, const PrefsRequest& r) {
    w.bare(r.defaults ? "defaults" : "load");
}

// Files and logs.

bool read_file_request(Batch&, const Args& a, DatasetFileRequest& r) {
    r.path = a.word(0);
    return true;
}
void write_file_request(LineWriter& w, const Workbench&, const DatasetFileRequest& r) {
    w.word(r.path);
}
// load, append and save share one request, one reader and one writer; only the procedure they run
// tells them apart.
void run_load(Batch& b, const DatasetFileRequest& r) { load_dataset(b.wb, b.host, r); }
void run_append(Batch& b, const DatasetFileRequest& r) { append_dataset(b.wb, b.host, r); }
void run_save(Batch& b, const DatasetFileRequest& r) { save_dataset(b.wb, b.host, r); }

// import's kinds, and the delimiters of import csv, as the script spells them.
const char* const FORMAT_WORDS[] = {"", "csv", "sav", "dta", "sas", "sqlite"};
// Each pair is the character itself and the word a script uses for it. Comma and semicolon stand
// for themselves, while tab and space are spelled out because they would be hard to see in a line.
const char* const DELIMITER_WORDS[][2] = {{",", ","}, {";", ";"}, {"\t", "tab"}, {" ", "space"}};

std::string check_import(const Args& a) {
    const std::string& kind = a.word(0);
    // The second slot takes any number of words, so their count is checked here: exactly two for
    // sqlite, the file and the query, and one for each other kind.
    size_t words = a.slots[1].size();
    if (kind == "sqlite" ? words != 2 : words != 1)
        return kind == "sqlite" ? "import sqlite FILE QUERY (the query in quotes)"
                                : "one FILE after import " + kind;
    auto delimiter = a.text("delimiter"), decimal = a.text("decimal"), header = a.text("header");
    // The four keywords belong to the import entry as a whole and so could follow any kind; this
    // confines them to csv. The word after missing is free and is not checked further.
    bool settings = delimiter || decimal || header || a.text("missing");
    if (settings && kind != "csv")
        return "delimiter, decimal, header and missing only after import csv";
    if (delimiter && *delimiter != "," && *delimiter != ";" && *delimiter != "tab" &&
        *delimiter != "space")
        return "one of ,|;|tab|space after \"delimiter\"";
    if (decimal && *decimal != "comma") return "comma after \"decimal\"";
    if (header && *header != "yes" && *header != "no") return "yes|no after \"header\"";
    return "";
}

bool read_import(Batch&, const Args& a, ImportRequest& r) {
    const std::string& kind = a.word(0);
    r.columns = kind == "columns";
    r.path = a.slots[1][0];
    r.format = IMPORT_ASCII;
    // FORMAT_WORDS is indexed by ImportFormat, so its order has to follow the enumerators from
    // IMPORT_CSV to IMPORT_SQLITE. The words rows and columns match none of these and keep
    // IMPORT_ASCII, with r.columns telling the two apart.
    for (int f = IMPORT_CSV; f <= IMPORT_SQLITE; f++)
        if (kind == FORMAT_WORDS[f]) r.format = (ImportFormat)f;
    if (r.format == IMPORT_SQLITE) r.query = a.slots[1][1];
    if (r.format != IMPORT_CSV) return true;
    if (auto d = a.text("delimiter"))
        for (const auto& w : DELIMITER_WORDS)
            if (*d == w[1]) r.csv.delimiter = w[0][0];
    // comma is the only value check_import lets through, so the presence of the keyword is enough.
    r.csv.decimal_comma = a.text("decimal").has_value();
    if (auto h = a.text("header")) r.csv.header = *h == "yes" ? CSV_HEADER_YES : CSV_HEADER_NO;
    // Each "missing WORD" adds a word.
    for (const Args::Given& g : a.given)
        if (strcmp(g.keyword->word, "missing") == 0) r.csv.missing.push_back(g.words[0]);
    return true;
}
void run_import(Batch& b, const ImportRequest& r) {
    const char* path = r.path.c_str();
    switch (r.format) {
        case IMPORT_CSV: import_csv_file(b.wb, b.host, path, r.csv); return;
        case IMPORT_SAV: import_stat_file(b.wb, b.host, path, STAT_SAV); return;
        case IMPORT_DTA: import_stat_file(b.wb, b.host, path, STAT_DTA); return;
        case IMPORT_SAS: import_stat_file(b.wb, b.host, path, STAT_SAS); return;
        case IMPORT_SQLITE: import_sqlite_query(b.wb, b.host, path, r.query.c_str()); return;
        // Only rows and columns go on below the switch; the other kinds have returned, each with
        // its own import procedure.
        case IMPORT_ASCII: break;
    }
    int error = 0;
    FilePtr f = open_data_file(r.path.c_str(), &error);
    if (!f) {
        // The File menu's Import says this, not the command line's option.
        alert_cannot_read(b.dialogs, r.path.c_str(), error);
        return;
    }
    // release() hands the open file over to the import, and f no longer closes it.
    if (r.columns)
        ascii_import_columns(b.wb, b.host, f.release(), r.path.c_str());
    else
        ascii_import_rows(b.wb, b.host, f.release(), r.path.c_str());
    // Reached only by the rows and columns imports, which are announced here; a refresh after one
    // of the other kinds cannot come from this line.
    notify_dataset_changed(b.wb, REFRESH_ALL);
}
void write_import(LineWriter& w, const Workbench&, const ImportRequest& r) {
    if (r.format == IMPORT_ASCII) {
        w.bare(r.columns ? "columns" : "rows").word(r.path);
        return;
    }
    w.bare(FORMAT_WORDS[r.format]).word(r.path);
    if (r.format == IMPORT_SQLITE) w.word(r.query);
    if (r.format != IMPORT_CSV) return;
    // The delimiter is written as its word, a tab as "tab". One that is in none of the pairs
    // writes no keyword at all.
    for (const auto& d : DELIMITER_WORDS)
        if (r.csv.delimiter == d[0][0]) w.text("delimiter", d[1]);
    if (r.csv.decimal_comma) w.text("decimal", "comma");
    if (r.csv.header != CSV_HEADER_AUTO)
        w.text("header", r.csv.header == CSV_HEADER_YES ? "yes" : "no");
    for (const std::string& word : r.csv.missing) w.text("missing", word);
}

std::string check_export(const Args& a) { return a.word(0) != "csv" ? "csv after export" : ""; }

// The variables after the file, all of them when none is named.
bool read_export(Batch& b, const Args& a, CsvExportRequest& r) {
    r.path = a.slots[1][0];
    // The first word of the slot is the file and the rest are variables, so the slot must hold at
    // least one word. "export csv out.csv b a" gives the path out.csv and the slots of a and b in
    // dataset order. With the file alone r.slots stays empty, and write_export then names no
    // variables, so the line reads back the same.
    Words names(a.slots[1].begin() + 1, a.slots[1].end());
    return names.empty() || variables(b, names, r.slots);
}
void run_export(Batch& b, const CsvExportRequest& r) {
    export_csv_file(b.wb, b.host, r.path.c_str(), r.slots);
}
void write_export(LineWriter& w, const Workbench& wb, const CsvExportRequest& r) {
    w.bare("csv").word(r.path).names(wb.data, r.slots);
}

std::string check_table(const Args& a) { return a.word(0) != "csv" ? "csv after table" : ""; }

bool read_table(Batch&, const Args& a, TableCsvRequest& r) {
    r.path = a.word(1);
    return true;
}
void run_table(Batch& b, const TableCsvRequest& r) { save_table_csv(b.wb, b.host, r); }
void write_table(LineWriter& w, const Workbench&, const TableCsvRequest& r) {
    w.bare("csv").word(r.path);
}

// Scripts never view a file.
class NoViewer : public FileViewer {
public:
    bool show_file(const char*) override { return false; }
};

// What the log's settings window does when the control is used.
void log_setting(Batch& b, LogKind kind, LogControl control, bool button, const char* file_name) {
    NoViewer viewer;
    log_settings_action(b.wb, b.host, viewer, LogSettingsRequest{kind, control, button, file_name});
}

bool read_log(Batch&, const Args& a, LogFileRequest& r) {
    r.kind = log_kind(a.word(0));
    r.file = a.word(1);
    return true;
}
void run_log(Batch& b, const LogFileRequest& r) {
    log_setting(b, r.kind, LOG_FILE_NAME, false, r.file.c_str());
}
void write_log(LineWriter& w, const Workbench&, const LogFileRequest& r) {
    w.bare(KIND_WORDS[r.kind]).word(r.file);
}

bool read_log_flag(Batch&, const Args& a, LogFlagRequest& r) {
    r.kind = log_kind(a.word(0));
    r.on = a.word(1) == "on";
    return true;
}
void set_log_flag(Batch& b, const LogFlagRequest& r, LogControl checkbutton) {
    const LogEntry& e = b.wb.out.logs.log[r.kind];
    // The state is tested first so that a script stops with a reason when the log has no file to
    // write to. e.error separates a log that stopped at a failed write from one that was never
    // given a file.
    if (!log_window_state(e).logging_available) {
        const char* kind = KIND_WORDS[r.kind];
        // Both texts name the kind twice, so the same two arguments fit whichever is chosen; a new
        // wording has to keep two %s.
        b.fail(e.error ? "the %s log stopped at a failed write (log %s FILE again)"
                       : "the %s log has no file yet (log %s FILE first)",
               kind, kind);
        return;
    }
    log_setting(b, r.kind, checkbutton, r.on, "");
}
void run_logging(Batch& b, const LogFlagRequest& r) { set_log_flag(b, r, LOG_LOGGING); }
void run_verbose(Batch& b, const LogFlagRequest& r) { set_log_flag(b, r, LOG_VERBOSE); }
void write_log_flag(LineWriter& w, const Workbench&, const LogFlagRequest& r) {
    w.bare(KIND_WORDS[r.kind]).bare(r.on ? "on" : "off");
}

// The Data menu.

bool read_describe(Batch&, const Args&, DescribeRequest&) { return true; }
void run_describe(Batch& b, const DescribeRequest&) { describe_command(b.wb, b.host); }
// Nothing to add: the name LineWriter starts with is the whole line.
void write_describe(LineWriter&, const Workbench&, const DescribeRequest&) {}

bool read_label(Batch&, const Args& a, LabelRequest& r) {
    r.text = a.word(0);
    return true;
}
void run_label(Batch& b, const LabelRequest& r) { set_label(b.wb, b.host, r); }
void write_label(LineWriter& w, const Workbench&, const LabelRequest& r) { w.word(r.text); }

bool read_list(Batch& b, const Args& a, ListRequest& r) {
    if (!variables(b, a.slots[0], r.slots)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void run_list(Batch& b, const ListRequest& r) { list_variables(b.wb, b.host, r); }
void write_list(LineWriter& w, const Workbench& wb, const ListRequest& r) {
    w.names(wb.data, r.slots).range(wb.data, r.from, r.to);
}

// Drop's list, one variable after the other: All OBS, or In Range with from and to.
std::string check_drop(const Args& a) {
    // Passes when both bounds are given or both are absent: "drop x" and "drop x from 2 to 9" are
    // right, "drop x from 2" is not.
    return a.whole("from").has_value() == a.whole("to").has_value()
               ? ""
               : "both from and to after drop, or neither";
}
bool read_drop(Batch& b, const Args& a, DropVariablesRequest& r) {
    if (!variables(b, a.slots[0], r.slots)) return false;
    // check_drop has made sure the bounds come in pairs, so from alone decides. Without them
    // range() still fills r.from and r.to with the starting values, but write_drop leaves them out
    // because all_obs is set.
    r.all_obs = !a.whole("from").has_value();
    range(b, a, &r.from, &r.to);
    return true;
}
void run_drop(Batch& b, const DropVariablesRequest& r) {
    // All names are copied before the first drop, because the slots in r fit only the dataset as
    // it was when the line was read.
    Words names;
    for (int v : r.slots) names.push_back(b.wb.data.variables[v].name);
    for (const std::string& name : names) {
        int slot;
        // Slots move as variables go, so each name is looked up again.
        if (!variable(b, name, &slot)) return;
        drop_selected(b.wb, b.host, DropRequest{slot, r.all_obs ? 1 : 0, r.from, r.to});
        // A refused drop ends the command at once. The variables before it have been dealt with
        // already and are not put back; those after it stay untouched.
        if (b.dialogs.failed) return;
    }
}
void write_drop(LineWriter& w, const Workbench& wb, const DropVariablesRequest& r) {
    w.names(wb.data, r.slots);
    if (!r.all_obs) w.whole("from", r.from).whole("to", r.to);
}

bool read_rename(Batch& b, const Args& a, RenameRequest& r) {
    r.name = a.word(1);
    return variable(b, a.word(0), &r.slot);
}
void run_rename(Batch& b, const RenameRequest& r) { rename_to(b.wb, b.host, r); }
void write_rename(LineWriter& w, const Workbench& wb, const RenameRequest& r) {
    w.names(wb.data, {r.slot}).word(r.name);
}

// The Input window's Done. The values are the lines of a file, one observation
// each, as a recorded session writes them beside its record.
bool read_input(Batch&, const Args& a, InputFileRequest& r) {
    r.name = a.word(0);
    r.file = a.word(1);
    r.desc = a.text("desc").value_or("");
    return true;
}
void run_input(Batch& b, const InputFileRequest& r) {
    const char* path = r.file.c_str();
    int error = 0;
    FilePtr f = open_data_file(path, &error);
    if (!f) {
        alert_cannot_read(b.dialogs, path, error);
        return;
    }
    // The whole file is read into the request before the dataset is touched, so a read error on a
    // late line still leaves nothing stored.
    InputRequest request{r.name, r.desc, {}};
    if (!read_values_lines(f.get(), request.lines, &error)) {
        char why[TEXT_SIZE];
        file_error_line(path, error, why);
        b.dialogs.alert("Could not read the values file", why, "Nothing was stored");
        return;
    }
    read_input_window(b.wb, b.host, request);
}
void write_input(LineWriter& w, const Workbench&, const InputFileRequest& r) {
    w.word(r.name);
    // Without its file the line does not parse, and the recorder says so.
    if (!r.file.empty()) w.word(r.file);
    if (!r.desc.empty()) w.text("desc", r.desc);
}

// One option of the program's command line, run as start-up runs it.
bool read_startup(Batch&, const Args& a, StartupRequest& r) {
    r.words = a.slots[0];
    return true;
}
void run_startup(Batch& b, const StartupRequest& r) {
    // The first element takes the place of the program's name, so the script's words begin at
    // index 1 as they do on a real command line. The pointers lead into the strings of r, which
    // has to outlive the call.
    std::vector<char*> argv{const_cast<char*>("zorvat")};
    for (const std::string& word : r.words) argv.push_back(const_cast<char*>(word.c_str()));
    // Start-up goes on past a dataset it cannot open; a script must not.
    if (auto unreadable = run_command_line(b.wb, b.host, (int)argv.size(), argv.data()))
        alert_cannot_read(b.dialogs, unreadable->path.c_str(), unreadable->error);
}
void write_startup(LineWriter& w, const Workbench&, const StartupRequest& r) {
    for (const std::string& word : r.words) w.word(word);
}

// The statistics.

bool read_summarize(Batch& b, const Args& a, SummarizeRequest& r) {
    if (!variables(b, a.slots[0], r.variables)) return false;
    if (std::optional<std::string> by = a.text("by"))
        if (!variable(b, *by, &r.group)) return false;
    r.normality = a.flag("normality");
    range(b, a, &r.from, &r.to);
    return true;
}
void run_summarize(Batch& b, const SummarizeRequest& r) { summarize(b.wb, b.host, r); }
void write_summarize(LineWriter& w, const Workbench& wb, const SummarizeRequest& r) {
    w.names(wb.data, r.variables);
    // A negative group stands for none: read_summarize sets it only when by is given.
    if (r.group >= 0) w.variable("by", wb.data, r.group);
    if (r.normality) w.flag("normality");
    w.range(wb.data, r.from, r.to);
}

bool read_correlate(Batch& b, const Args& a, CorrelationRequest& r) {
    if (!variables(b, a.slots[0], r.variables)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void run_correlate(Batch& b, const CorrelationRequest& r) { correlate(b.wb, b.host, r); }
void write_correlate(LineWriter& w, const Workbench& wb, const CorrelationRequest& r) {
    w.names(wb.data, r.variables).range(wb.data, r.from, r.to);
}

bool read_regress(Batch& b, const Args& a, RegressionRequest& r) {
    if (!variable(b, a.word(0), &r.dependent) || !variables(b, a.slots[1], r.independents))
        return false;
    range(b, a, &r.from, &r.to);
    // snprintf cuts a name that is too long for the field and still ends it with a zero byte.
    // Without the keyword the field is not touched, and the writer takes an empty first character
    // to mean that no fitted values are wanted.
    if (std::optional<std::string> fitted = a.text("fitted"))
        snprintf(r.fitted.name, sizeof r.fitted.name, "%s", fitted->c_str());
    r.fitted.overwrite = a.flag("overwrite");
    InferenceOptions& inference = r.inference;
    if (std::optional<std::string> robust = a.text("robust"))
        inference.errors = standard_errors_named(*robust);
    // -1 stands for no number given. It cannot be mistaken for a script's own value, because
    // check_regress refuses a negative lag, and write_regress leaves it out again.
    inference.lags = a.whole("lags").value_or(-1);
    inference.diagnostics = a.flag("diagnostics");
    std::optional<std::string> plots = a.text("plots");
    // The flag and the prefix are kept apart because plots without a prefix are those shown on
    // screen. A script cannot ask for these: check_regress refuses an empty prefix.
    inference.plots = plots.has_value();
    inference.plot_prefix = plots.value_or("");
    return true;
}
void run_regress(Batch& b, const RegressionRequest& r) { regression_go(b.wb, b.host, r); }
void write_regress(LineWriter& w, const Workbench& wb, const RegressionRequest& r) {
    w.names(wb.data, {r.dependent}).names(wb.data, r.independents).range(wb.data, r.from, r.to);
    if (r.fitted.name[0]) w.text("fitted", r.fitted.name);
    // overwrite goes with a fitted name, as the usage text nests it, so without a name it is not
    // written even when the request has it set.
    if (r.fitted.name[0] && r.fitted.overwrite) w.flag("overwrite");
    const InferenceOptions& inference = r.inference;
    if (inference.errors != SE_CLASSICAL)
        w.text("robust", standard_errors_word(inference.errors));
    // check_regress accepts lags only after robust hac. A request that still holds a lag count
    // while other errors are chosen must therefore lose it here, or the recorded line would be
    // refused.
    if (inference.errors == SE_HAC && inference.lags >= 0) w.whole("lags", inference.lags);
    if (inference.diagnostics) w.flag("diagnostics");
    // Plots on screen need a screen, which a replay has not; saved plots replay.
    if (inference.plots && !inference.plot_prefix.empty())
        w.text("plots", inference.plot_prefix);
}
std::string check_regress(const Args& a) {
    std::optional<std::string> robust = a.text("robust");
    std::optional<int> lags = a.whole("lags");
    std::optional<std::string> plots = a.text("plots");
    // SE_CLASSICAL doubles as the mark of a word that is none of the five listed. A script gets
    // classical errors by leaving robust out, not by naming them.
    if (robust && standard_errors_named(*robust) == SE_CLASSICAL)
        return "one of hc0|hc1|hc2|hc3|hac after \"robust\"";
    if (lags && (!robust || *robust != "hac")) return "lags only after robust hac";
    if (lags && *lags < 0) return "a lag of 0 or more after \"lags\"";
    if (plots && plots->empty()) return "a file prefix after \"plots\"";
    return "";
}

bool read_logit(Batch& b, const Args& a, LogitRequest& r) {
    if (!variable(b, a.word(0), &r.dependent) || !variables(b, a.slots[1], r.independents))
        return false;
    range(b, a, &r.from, &r.to);
    if (std::optional<std::string> fitted = a.text("fitted"))
        snprintf(r.fitted.name, sizeof r.fitted.name, "%s", fitted->c_str());
    r.fitted.overwrite = a.flag("overwrite");
    return true;
}
void run_logit(Batch& b, const LogitRequest& r) { logit_go(b.wb, b.host, r); }
void write_logit(LineWriter& w, const Workbench& wb, const LogitRequest& r) {
    // The order follows the entry's slots, dependent first: read_logit takes the first name as the
    // dependent variable and the rest as independents.
    w.names(wb.data, {r.dependent}).names(wb.data, r.independents).range(wb.data, r.from, r.to);
    if (r.fitted.name[0]) w.text("fitted", r.fitted.name);
    if (r.fitted.name[0] && r.fitted.overwrite) w.flag("overwrite");
}

// The ANOVA window: the listed groups, and with a block variable two-way.
std::string check_anova(const Args& a) {
    if (a.text("by") && a.text("block")) return "by or block, not both";
    // by splits a single variable into groups, so only one may stand before it: "anova y by g"
    // passes and "anova y z by g" does not. With block, or with neither keyword, the number of
    // variables is not limited here.
    if (a.text("by") && a.slots[0].size() != 1)
        return std::string("one variable before by; usage: ") + a.command->usage;
    return a.whole("categories") && !a.text("block") ? "categories only after block" : "";
}
bool read_anova(Batch& b, const Args& a, AnovaRequest& r) {
    if (!variables(b, a.slots[0], r.variables)) return false;
    if (std::optional<std::string> by = a.text("by"))
        if (!variable(b, *by, &r.group)) return false;
    if (std::optional<std::string> block = a.text("block")) {
        if (!variable(b, *block, &r.block)) return false;
        r.mode = ANOVA_TWO_WAY;
        // Five categories when the keyword is absent. The number is held between 1 and
        // MAX_CATEGORIES, so one out of range is adjusted and does not stop the script.
        r.categories = counter_value(a.whole("categories").value_or(5), 1, MAX_CATEGORIES);
    }
    range(b, a, &r.from, &r.to);
    return true;
}
void run_anova(Batch& b, const AnovaRequest& r) { anova_go(b.wb, b.host, r); }
void write_anova(LineWriter& w, const Workbench& wb, const AnovaRequest& r) {
    w.names(wb.data, r.variables);
    // The mode decides before the group is looked at, so the line gets block or by but not both,
    // which check_anova would refuse. categories is written each time with block, even when it is
    // the default of 5.
    if (r.mode == ANOVA_TWO_WAY)
        w.variable("block", wb.data, r.block).whole("categories", r.categories);
    else if (r.group >= 0)
        w.variable("by", wb.data, r.group);
    w.range(wb.data, r.from, r.to);
}

// The two lists of a test window, or its one list when there is no second slot.
bool read_test(Batch& b, const Args& a, TestRequest& r) {
    if (!variable(b, a.word(0), &r.first)) return false;
    // There is one entry in a.slots for each positional slot of the command: two for signtest, and
    // one for durbinwatson, whose second variable stays unset.
    if (a.slots.size() > 1 && !variable(b, a.word(1), &r.second)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void write_test(LineWriter& w, const Workbench& wb, const TestRequest& r) {
    w.names(wb.data, {r.first}).names(wb.data, {r.second}).range(wb.data, r.from, r.to);
}

bool read_signtest(Batch& b, const Args& a, TestRequest& r) {
    if (!read_test(b, a, r)) return false;
    // The null-probability counter runs from 0.01 to 0.99.
    r.null_p = std::clamp(a.real("p").value_or(0.5), 0.01, 0.99);
    return true;
}
void run_signtest(Batch& b, const TestRequest& r) { sign_test_go(b.wb, b.host, r); }
void write_signtest(LineWriter& w, const Workbench& wb, const TestRequest& r) {
    write_test(w, wb, r);
    // 0.5 is what read_signtest fills in when p is absent, so that value needs no keyword.
    if (r.null_p != 0.5) w.real("p", r.null_p);
}

// The variables of a NAMES slot in the order written, not the dataset's.
bool ordered_variables(Batch& b, const Words& names, std::vector<int>& slots) {
    // Looks the names up one at a time because variables() would sort them and drop repeats. With
    // a in slot 0 and b in slot 1, "b a" gives 1 and then 0, so the line decides which variable
    // comes first in the test. At an unknown name slots may already hold the ones before it, and
    // the callers give the request up.
    for (const std::string& name : names) {
        int v;
        if (!variable(b, name, &v)) return false;
        slots.push_back(v);
    }
    return true;
}

// "A B", or "Y by G": two variables, or one and the group that splits it.
std::string check_two_or_by(const Args& a) {
    // by takes the place of a second variable: "ttest y by g" and "ttest a b" pass, while "ttest
    // a" and "ttest a b by g" are refused with the usage text.
    size_t n = a.slots[0].size();
    if (a.text("by")) return n == 1 ? "" : std::string("one variable before by; usage: ") + a.command->usage;
    return n == 2 ? "" : std::string("two variables; usage: ") + a.command->usage;
}
std::string check_two(const Args& a) {
    return a.slots[0].size() == 2 ? "" : std::string("two variables; usage: ") + a.command->usage;
}
std::string check_by_one(const Args& a) {
    // Without by any number of variables passes; with it, just one. kruskal needs this looser rule
    // because it can compare more than two variables.
    return !a.text("by") || a.slots[0].size() == 1
               ? ""
               : std::string("one variable before by; usage: ") + a.command->usage;
}

bool read_ttest(Batch& b, const Args& a, TestRequest& r) {
    std::vector<int> v;
    if (!ordered_variables(b, a.slots[0], v)) return false;
    // check_two_or_by guarantees at least one name, which makes v[0] valid. A second one is there
    // only when by is absent, so the request ends up with either a second variable or a group.
    r.first = v[0];
    if (v.size() > 1) r.second = v[1];
    if (std::optional<std::string> by = a.text("by"))
        if (!variable(b, *by, &r.group)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void write_ttest(LineWriter& w, const Workbench& wb, const TestRequest& r) {
    w.names(wb.data, {r.first});
    // The group is tested first, as in the check: a line with both a second variable and by could
    // not be read back.
    if (r.group >= 0)
        w.variable("by", wb.data, r.group);
    else
        w.names(wb.data, {r.second});
    w.range(wb.data, r.from, r.to);
}
void run_ttest(Batch& b, const TestRequest& r) { means_test_go(b.wb, b.host, r); }

GroupTest group_test_of(const char* command) {
    // The position in this array is cast to GroupTest, so the names have to stay in the order of
    // the enumerators' values. A name that is not listed gives GROUP_T_TEST.
    const char* names[] = {"pairedt", "signedrank", "ranksum", "kruskal", "normality"};
    for (int k = 0; k < 5; k++)
        if (strcmp(command, names[k]) == 0) return (GroupTest)k;
    return GROUP_T_TEST;
}
bool read_group_test(Batch& b, const Args& a, GroupRequest& r) {
    r.test = group_test_of(a.command->name);
    if (!ordered_variables(b, a.slots[0], r.variables)) return false;
    // The command's entry is asked before the value, because by is a keyword of ranksum and
    // kruskal but not of pairedt, signedrank or normality. For those three the group stays unset.
    if (std::optional<std::string> by = a.command->keyword("by") ? a.text("by") : std::nullopt)
        if (!variable(b, *by, &r.group)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void run_group_test(Batch& b, const GroupRequest& r) { group_test_go(b.wb, b.host, r); }
void write_group_test(LineWriter& w, const Workbench& wb, const GroupRequest& r) {
    w.names(wb.data, r.variables);
    if (r.group >= 0) w.variable("by", wb.data, r.group);
    w.range(wb.data, r.from, r.to);
}

bool read_crosstab(Batch& b, const Args& a, CrosstabRequest& r) {
    if (!variable(b, a.word(0), &r.rows) || !variable(b, a.word(1), &r.columns)) return false;
    r.exact = a.flag("exact");
    std::string percent = a.text("percent").value_or("");
    // Any word but these three would quietly become PERCENT_NONE, which is why check_crosstab
    // refuses it beforehand. The same value stands for an absent keyword.
    r.percent = percent == "row"      ? PERCENT_ROW
                : percent == "column" ? PERCENT_COLUMN
                : percent == "total"  ? PERCENT_TOTAL
                                      : PERCENT_NONE;
    range(b, a, &r.from, &r.to);
    return true;
}
std::string check_crosstab(const Args& a) {
    std::optional<std::string> p = a.text("percent");
    return !p || *p == "row" || *p == "column" || *p == "total" ? "" : "percent row|column|total";
}
void run_crosstab(Batch& b, const CrosstabRequest& r) { crosstab_go(b.wb, b.host, r); }
void write_crosstab(LineWriter& w, const Workbench& wb, const CrosstabRequest& r) {
    w.names(wb.data, {r.rows}).names(wb.data, {r.columns});
    if (r.exact) w.flag("exact");
    // Indexed by the value of r.percent, so the order has to follow the enumerators. The empty
    // first entry only fills the place of PERCENT_NONE, which the test below keeps from being
    // written.
    const char* percents[] = {"", "row", "column", "total"};
    if (r.percent != PERCENT_NONE) w.text("percent", percents[r.percent]);
    w.range(wb.data, r.from, r.to);
}
void run_durbinwatson(Batch& b, const TestRequest& r) { durbin_watson_go(b.wb, b.host, r); }
// Writes only the first variable, as the command has a single positional slot. It shares its
// reader with signtest but not the writer, which would try a second name.
void write_durbinwatson(LineWriter& w, const Workbench& wb, const TestRequest& r) {
    w.names(wb.data, {r.first}).range(wb.data, r.from, r.to);
}

bool read_filter(Batch& b, const Args& a, FilterRequest& r) {
    // outliers and detrend share this reader, and any name other than outliers means detrend. The
    // writer does not need the kind, since the command's name already starts the line.
    r.kind = strcmp(a.command->name, "outliers") == 0 ? FILTER_OUTLIERS : FILTER_DETREND;
    if (!variables(b, a.slots[0], r.variables)) return false;
    range(b, a, &r.from, &r.to);
    return true;
}
void run_filter(Batch& b, const FilterRequest& r) { filter_go(b.wb, b.host, r); }
void write_filter(LineWriter& w, const Workbench& wb, const FilterRequest& r) {
    w.names(wb.data, r.variables).range(wb.data, r.from, r.to);
}

// The fits.

bool read_gafit(Batch& b, const Args& a, GaRequest& r) {
    if (!variable(b, a.word(0), &r.dependent) || !variables(b, a.slots[1], r.independents))
        return false;
    range(b, a, &r.from, &r.to);
    if (std::optional<std::string> fitted = a.text("fitted"))
        snprintf(r.fitted, sizeof r.fitted, "%s", fitted->c_str());
    // Kept apart from the name: the flag is read even without fitted, and write_gafit then drops
    // it.
    r.overwrite = a.flag("overwrite");
    return true;
}
void run_gafit(Batch& b, const GaRequest& r) { start_ga_fit(b.wb, b.host, nullptr, r); }
void write_gafit(LineWriter& w, const Workbench& wb, const GaRequest& r) {
    w.names(wb.data, {r.dependent}).names(wb.data, r.independents).range(wb.data, r.from, r.to);
    if (r.fitted[0]) w.text("fitted", r.fitted);
    if (r.fitted[0] && r.overwrite) w.flag("overwrite");
}

bool read_nnfit(Batch& b, const Args& a, NnRequest& r) {
    if (!variable(b, a.word(0), &r.output) || !variables(b, a.slots[1], r.inputs)) return false;
    range(b, a, &r.from, &r.to);
    // Held like the window's Hidden counter, for the fits that follow too.
    r.hidden = counter_value(a.whole("hidden").value_or(b.wb.prefs.nn_hidden_nodes), 1, MAX_HIDDEN);
    if (std::optional<std::string> fitted = a.text("fitted"))
        snprintf(r.fitted, sizeof r.fitted, "%s", fitted->c_str());
    r.overwrite = a.flag("overwrite");
    return true;
}
void run_nnfit(Batch& b, const NnRequest& r) {
    // Stored in the preferences, where read_nnfit looks when a later line has no hidden keyword.
    // After a fit with 3 hidden nodes, the next one without the keyword starts from 3 as well.
    b.wb.prefs.nn_hidden_nodes = r.hidden;
    run_nn_fit(b.wb, b.host, nullptr, r);
}
void write_nnfit(LineWriter& w, const Workbench& wb, const NnRequest& r) {
    // hidden is written every time. Its default is whatever the preferences hold at that moment,
    // so a line without it could give another fit when it is replayed after a different one.
    w.names(wb.data, {r.output}).names(wb.data, r.inputs).whole("hidden", r.hidden);
    w.range(wb.data, r.from, r.to);
    if (r.fitted[0]) w.text("fitted", r.fitted);
    if (r.fitted[0] && r.overwrite) w.flag("overwrite");
}

// Generate.

// The calculator's keys as a script names them.
struct CalculatorKey {
    const char* word;
    // A plain function pointer is enough because the lambdas in the table capture nothing. All
    // take the workbench, even those that leave it unused, so that run_generate can press any key
    // in the same way.
    void (*press)(Workbench&, Calculator&);
};

// Words are compared whole, so similar keys do not clash: "lag1" shifts the operand by one
// observation, while "lag" applies a transform. Digits and the decimal point have no entry here,
// since run_generate types numbers character by character.
const CalculatorKey CALCULATOR_KEYS[] = {
    {"+", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_ADD); }},
    {"-", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_SUBTRACT); }},
    {"x", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_MULTIPLY); }},
    {"/", [](Workbench&, Calculator& c) { press_operator(c, OPERATOR_DIVIDE); }},
    {"<", [](Workbench&, Calculator& c) { press_erase(c); }},
    {"go", [](Workbench& wb, Calculator& c) { press_go(wb, c); }},
    {"(current)", [](Workbench&, Calculator& c) { choose_operand(c, list_operand()); }},
    {"lag1", [](Workbench&, Calculator& c) { shift_operand(c, -1); }},
    {"forw1", [](Workbench&, Calculator& c) { shift_operand(c, 1); }},
    {"log", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_LOG); }},
    {"%total", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_PERCENT); }},
    {"lag", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_LAG); }},
    {"=obs", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_OBS); }},
    {"rand", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_RAND); }},
    {"1stdif", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_DIFFERENCE); }},
    {"sqrt", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_SQRT); }},
    {"^2", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_SQUARE); }},
    {"missing", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_MISSING); }},
    {"zero", [](Workbench& wb, Calculator& c) { apply_transform(wb, c, TRANSFORM_ZERO); }},
};

const CalculatorKey* calculator_key(const std::string& word) {
    for (const CalculatorKey& k : CALCULATOR_KEYS)
        if (word == k.word) return &k;
    return nullptr;
}

// Only digits and points count, without sign or exponent: "2.5" is a number, but "-2" is not and
// read_generate would look for a variable of that name. An empty word is refused, because the
// search alone would let it through.
bool is_number_word(const std::string& word) {
    return !word.empty() && word.find_first_not_of("0123456789.") == std::string::npos;
}

// "from=N" or "to=N": the counter moved to N between two keys.
bool counter_move(const std::string& word, const char* counter, int* n) {
    size_t len = strlen(counter);
    // Compares the front of the word with the counter's name and parses the rest: "from=12" with
    // the counter "from=" sets *n to 12. If the rest is not a whole number the word is no counter
    // move, and read_generate goes on to try it as a variable.
    return word.compare(0, len, counter) == 0 && parse_whole_number(word.substr(len), n);
}

bool is_key_word(const std::string& word) {
    int n;
    // Accepts the kinds of word that run_generate has a branch for: table keys, numbers and the
    // two counter moves. A new kind has to be added in both places, or its words would be looked
    // up as variables here. The parsed number is not needed yet and is thrown away.
    return calculator_key(word) || is_number_word(word) || counter_move(word, "from=", &n) ||
           counter_move(word, "to=", &n);
}

// The script's From and To at once. The window moves one counter at a time, and
// a From moved past the current To snaps back to it, so To goes first then; a
// From given alone past To takes To with it. False when there was no memory for
// the list's lines.
bool move_calculator_range(Workbench& wb, Calculator& c, const GenerateRequest& r) {
    int from = r.from.value_or(c.from);
    // With To at 50, a lone from of 60 gives max(50, 60), so the range becomes 60 to 60. A lone
    // from of 10 keeps To at 50.
    int to = r.to.value_or(std::max(c.to, from));
    // From counters at 1 to 50, a request for 60 to 80 sets To to 80 and then From to 60; the
    // other order would hold From at 50. In the other case From goes first: from 60 to 80, a
    // request for 10 to 20 sets From to 10 and only then To to 20, so To does not pass below From.
    // The second move is not tried when the first fails.
    if (from > c.to) return move_to(wb, c, to) && move_from(wb, c, from);
    return move_from(wb, c, from) && move_to(wb, c, to);
}

// A range the list has no memory for refuses the command, as the window's
// counters do, before anything reaches the dataset.
void refuse_range(Host& host) {
    host.dialogs.alert("Cannot Move the Range", "Running low on Memory", "");
}

// Both given, the window could not hold them the wrong way round.
std::string check_generate(const Args& a) {
    std::optional<int> from = a.whole("from"), to = a.whole("to");
    // Only a full pair can be judged from the line. What a single bound is measured against
    // depends on where the counters stand when the command runs.
    return from && to && *from > *to ? "from N no greater than to N after generate" : "";
}

// The Generate window's keys in order: a number is typed digit by digit; a word in
// quotes, a word after "var" and any other word that is no key chooses that
// variable as the operand; from=N and to=N move the counters between keys. An
// unquoted key that is also a variable's name stays the key, as scripts have it,
// with a warning.
bool read_generate(Batch& b, const Args& a, GenerateRequest& r) {
    r.name = a.word(0);
    const Words& keys = a.slots[1];
    const std::vector<bool>& quoted = a.quoted[1];
    for (size_t i = 0; i < keys.size(); i++) {
        const std::string& word = keys[i];
        int slot;
        // An unquoted var takes the next word as a variable name, so "var log" means the variable
        // log and "log" alone the key. As the last word, or in quotes, var has no such role and is
        // itself looked up as a variable.
        bool named = !quoted[i] && word == "var" && i + 1 < keys.size();
        if (named || quoted[i] || !is_key_word(word)) {
            // ++i steps over the name after var, which the loop would otherwise take again as a
            // key of its own.
            if (!variable(b, named ? keys[++i] : word, &slot)) return false;
            // A chosen variable has an empty word and a slot of 0 or more. A key is the reverse:
            // it is stored with its word alone, and its slot has to stay negative, because
            // run_generate tests the slot to tell the two apart.
            r.keys.push_back({"", slot});
            continue;
        }
        // Looks only for a clash of names. The key is pressed whether or not there is one, and the
        // warning does not end the loop over the keys.
        for (int v = 0; v < b.wb.data.variable_count; v++) {
            if (word != b.wb.data.variables[v].name) continue;
            std::string shown = terminal_text(word);
            char text[TEXT_SIZE];
            snprintf(text, sizeof text,
                     "\"%s\" is taken as the calculator's key, not the variable of that name "
                     "(write var %s or \"%s\" for the variable)",
                     shown.c_str(), shown.c_str(), shown.c_str());
            b.dialogs.warn(text, "", "");
        }
        r.keys.push_back({word});
    }
    r.desc = a.text("desc").value_or("");
    r.more = a.flag("continue");
    // The bounds stay optional here and do not go through range(). An absent one means the place
    // where the calculator's counters stand, which after "continue" is where the last generate
    // left them.
    r.from = a.whole("from");
    r.to = a.whole("to");
    return true;
}

// The Generate window: opened, From and To moved, the keys pressed in order, then
// Write under the name. With "continue" the window stays open from the last
// generate: its list goes on.
void run_generate(Batch& b, const GenerateRequest& r) {
    Workbench& wb = b.wb;
    Calculator& c = b.wb.calculator;  // kept for a "generate ... continue"
    // A continue with no list left from an earlier generate has nothing to go on from, so it
    // starts afresh like any other line.
    if (!r.more || c.lines.empty()) reset_calculator(wb, c);
    // from and to apply before the first key, wherever they stand in the line. A from=N or to=N
    // among the keys then moves the counters on from there. A refusal returns before write_values,
    // so no variable is written.
    if (!move_calculator_range(wb, c, r)) return refuse_range(b.host);
    for (const PressedKey& key : r.keys) {
        const std::string& word = key.word;
        int moved;
        // The slot is tested first because a chosen variable has an empty word, which would fall
        // through to the last branch and press nothing.
        if (key.slot >= 0) {
            choose_operand(c, variable_operand(key.slot));
        } else if (counter_move(word, "from=", &moved)) {
            if (!move_from(wb, c, moved)) return refuse_range(b.host);
        } else if (counter_move(word, "to=", &moved)) {
            if (!move_to(wb, c, moved)) return refuse_range(b.host);
        } else if (const CalculatorKey* k = calculator_key(word)) {
            k->press(wb, c);
        } else {
            // What is left is a number, pressed as on the calculator: "2.5" becomes the digit 2,
            // the point and the digit 5.
            for (char digit : word) digit == '.' ? press_point(c) : press_digit(c, digit);
        }
    }
    warn_undefined(b.host, c);
    write_values(wb, b.host, c, WriteRequest{r.name, r.desc}, false);
}

void write_generate(LineWriter& w, const Workbench& wb, const GenerateRequest& r) {
    w.word(r.name);
    for (const PressedKey& k : r.keys) {
        // A variable is written with var in front of it, so one that is named like a key, say log,
        // is read back as the variable.
        if (k.slot < 0)
            w.bare(k.word);
        else if (k.slot < wb.data.variable_count)
            w.bare("var").word(wb.data.variables[k.slot].name);
        else
            w.bare("(current)");  // Go takes the list for a variable gone since
    }
    // Written whenever they were given, even when equal to the dataset's full range. A line
    // without them would depend on the state of the calculator, which a continue carries over.
    if (r.from) w.whole("from", *r.from);
    if (r.to) w.whole("to", *r.to);
    if (!r.desc.empty()) w.text("desc", r.desc);
    if (r.more) w.flag("continue");
}

// The graph window.

// "FROM:TO", an axis range with Auto off.
bool axis_range(const std::string& word, double* from, double* to) {
    // The search starts at the second character, so the part before the colon has at least one
    // character and ":5" is refused.
    size_t colon = word.find(':', 1);
    if (colon == std::string::npos) return false;
    char *end1, *end2;
    std::string lo = word.substr(0, colon), hi = word.substr(colon + 1);
    *from = strtod(lo.c_str(), &end1);
    *to = strtod(hi.c_str(), &end2);
    // A zero byte at end1 and end2 means strtod used each part to its end: "-1:2.5" gives -1 and
    // 2.5, while "1x:2" and "1:2:3" are refused. The last tests turn away inf and nan, which
    // strtod itself accepts. *from and *to are written before any of this is known, so they count
    // only when the result is true.
    return !lo.empty() && !hi.empty() && !*end1 && !*end2 && std::isfinite(*from) &&
           std::isfinite(*to);
}

// "L:P,L:P...": the line and point style of each Y variable, 0 to 7.
bool plot_styles(const std::string& word, std::vector<std::pair<int, int>>* styles) {
    size_t start = 0;
    // "0:1,2:3" gives the pairs (0, 1) and (2, 3). The bound includes the end of the word so that
    // an empty piece after a final comma is looked at too, and refused for having no colon. Pairs
    // found before a bad one stay in the list, so it is of use only when the result is true.
    while (start <= word.size()) {
        size_t comma = word.find(',', start);
        std::string one = word.substr(start, comma == std::string::npos ? comma : comma - start);
        size_t colon = one.find(':');
        int line, point;
        if (colon == std::string::npos || !parse_whole_number(one.substr(0, colon), &line) ||
            !parse_whole_number(one.substr(colon + 1), &point) || line < 0 || line > 7 ||
            point < 0 || point > 7)
            return false;
        styles->push_back({line, point});
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
    return false;
}

std::string check_graph(const Args& a) {
    // These take the parsed values only so that the form can be checked. read_graph parses the
    // same words again into the request.
    double lo, hi;
    std::vector<std::pair<int, int>> styles;
    std::optional<std::string> xrange = a.text("xrange");
    if (xrange && !axis_range(*xrange, &lo, &hi)) return "FROM:TO after \"xrange\"";
    // histogram shares this check but has neither yrange nor styles in its entry, so the entry is
    // asked before the value.
    if (a.command->keyword("yrange")) {
        std::optional<std::string> yrange = a.text("yrange");
        if (yrange && !axis_range(*yrange, &lo, &hi)) return "FROM:TO after \"yrange\"";
    }
    if (a.command->keyword("styles")) {
        std::optional<std::string> given = a.text("styles");
        if (given && !plot_styles(*given, &styles))
            return "LINE:POINT,... (each 0 to 7) after \"styles\"";
    }
    return "";
}

bool read_graph(Batch& b, const Args& a, GraphRequest& r) {
    bool histogram = strcmp(a.command->name, "histogram") == 0;
    // Stays empty for a histogram, whose one variable goes into r.x. For plot, the value of vs is
    // used without a test, which relies on the parser having refused a line that lacks it.
    std::vector<int> ys;
    if (histogram) {
        if (!variable(b, a.word(0), &r.x)) return false;
    } else if (!variables(b, a.slots[0], ys) || !variable(b, *a.text("vs"), &r.x)) {
        return false;
    }
    r.ny = (int)ys.size();
    r.ys = ys;
    range(b, a, &r.from, &r.to);
    const Preferences& p = b.wb.prefs;
    // Copies a keyword's text, or the fallback when it is absent, and cuts it to the field's size.
    // format and options fall back on the preferences and the others on empty text, and
    // write_graph leaves out these same values.
    auto text = [&a](char* field, size_t size, const char* keyword, const char* otherwise) {
        snprintf(field, size, "%s", a.text(keyword).value_or(otherwise).c_str());
    };
    text(r.save_as, sizeof r.save_as, "save", "");
    text(r.format, sizeof r.format, "format", p.graph_output_format);
    text(r.options, sizeof r.options, "options", p.graph_output_options);
    text(r.title, sizeof r.title, "title", "");
    text(r.x_label, sizeof r.x_label, "xlabel", "");
    text(r.y_label, sizeof r.y_label, "ylabel", "");
    std::optional<std::string> xrange = a.text("xrange");
    // Automatic when there is no range. A given one is parsed as part of the test, which fills
    // x_from and x_to and makes x_auto false.
    r.x_auto = !xrange || !axis_range(*xrange, &r.x_from, &r.x_to);
    std::optional<std::string> yrange = histogram ? std::nullopt : a.text("yrange");
    r.y_auto = !yrange || !axis_range(*yrange, &r.y_from, &r.y_to);
    // The Plot Attributes of each Y variable, in the order of the list.
    std::vector<std::pair<int, int>> styles;
    if (!histogram)
        if (std::optional<std::string> given = a.text("styles")) plot_styles(*given, &styles);
    // Styles go by position in ys, which is in dataset order: with a ahead of b in the dataset,
    // "plot b a vs x styles 0:1,2:3" gives 0:1 to a. Styles beyond the number of Y variables are
    // ignored, and a variable beyond the styles gets no entry.
    for (size_t j = 0; j < styles.size() && (int)j < r.ny; j++)
        r.styles.push_back(PlotStyle{styles[j].first, styles[j].second});
    return true;
}

// Go! in the graph window. gnuplot runs for this one graph without a screen
// terminal, so a graph goes only into its saved file, which the save reports on
// itself (a gnuplot that cannot be run never answers it).
void run_graph(Batch& b, GraphRequest r, bool histogram, const Args& a) {
    Preferences& p = b.wb.prefs;
    if (histogram) {
        if (std::optional<int> bars = a.whole("bars")) {  // held as the Bars counter holds it
            // The limits are those of the preference itself, so a number out of range is adjusted
            // as the counter would do it. The result stays in the preferences and serves later
            // histograms that do not give bars.
            PreferenceLimits l = preference_limits(&Preferences::numb_bars);
            p.numb_bars = counter_value(*bars, (int)l.lo, (int)l.hi);
        }
    }
    GnuplotSession& s = b.wb.gnuplot;
    // Has to be set before begin_graph_session, which receives the session through the workbench.
    s.screen_terminal = false;
    if (!begin_graph_session(b.wb, b.host)) return;
    if (histogram)
        draw_histogram(b.wb, b.host, r);
    else
        plot_variables(b.wb, b.host, r);
    // Closed after each drawn graph, so every plot or histogram line begins a session of its own.
    close_gnuplot(s);
}

void write_graph(LineWriter& w, const Workbench& wb, const GraphRequest& r, bool histogram) {
    const Dataset& d = wb.data;
    const Preferences& p = wb.prefs;
    // Only the first ny entries of ys belong to the request. They come before vs, as the
    // positional slot has to precede the keywords.
    if (!histogram) w.names(d, std::vector<int>(r.ys.begin(), r.ys.begin() + r.ny)).variable("vs", d, r.x);
    if (histogram) w.names(d, {r.x});
    w.range(d, r.from, r.to);
    auto text = [&w](const char* keyword, const char* value) {
        if (value[0]) w.text(keyword, value);
    };
    text("save", r.save_as);
    text("title", r.title);
    text("xlabel", r.x_label);
    text("ylabel", r.y_label);
    auto axis = [&w](const char* keyword, bool automatic, double from, double to) {
        // Joined as FROM:TO, the form axis_range takes apart. An automatic axis is left out, and
        // its absence is what read_graph takes for automatic.
        if (!automatic) w.text(keyword, exact_number(from) + ":" + exact_number(to));
    };
    axis("xrange", r.x_auto, r.x_from, r.x_to);
    if (!histogram) axis("yrange", r.y_auto, r.y_from, r.y_to);
    // Compared with the current preferences and not with empty text, because read_graph fills an
    // absent keyword from there.
    if (strcmp(r.format, p.graph_output_format) != 0) w.text("format", r.format);
    if (strcmp(r.options, p.graph_output_options) != 0) w.text("options", r.options);
    // The Plot Attributes, when one differs from what opening the window gives.
    std::string styles;
    bool own = false;
    // Builds the text for all Y variables even when few differ, since styles are matched by
    // position. With three variables and a special style on the last only, the first two are
    // written with their defaults so that the third keeps its place. For a histogram the loop does
    // not run, own stays false and nothing is written.
    for (int j = 0; !histogram && j < r.ny; j++) {
        PlotStyle style = j < (int)r.styles.size() ? r.styles[j] : default_plot_style(r.ys[j]);
        own = own || !(style == default_plot_style(r.ys[j]));
        styles += (j ? "," : "") + std::to_string(style.line) + ":" + std::to_string(style.point);
    }
    if (own) w.text("styles", styles);
}

Codec graph_codec(bool histogram) {
    // Called for the reader and the type of the request, which encode_line compares. The run and
    // write functions given as null here are filled in below with ones that carry histogram along.
    Codec c = codec<GraphRequest>(read_graph, nullptr, nullptr);
    // The bars are no part of the request: they stay with the preferences.
    c.run = [histogram](Batch& b, const Args& a) {
        GraphRequest r;
        // When read_graph fails it has already reported the reason and stopped the script, so
        // nothing is drawn. The arguments are passed on because run_graph takes the number of bars
        // from them.
        if (read_graph(b, a, r)) run_graph(b, r, histogram, a);
    };
    c.write = [histogram](LineWriter& w, const Workbench& wb, const void* r) {
        // The cast relies on r pointing to a GraphRequest; encode_line compares the type before it
        // calls a writer.
        write_graph(w, wb, *static_cast<const GraphRequest*>(r), histogram);
    };
    return c;
}

// COMMANDS copies these lists and the shared keywords while the program's static objects are set
// up. Objects in one source file are initialised from top to bottom, so all of them have to stand
// above the table.
const std::vector<Keyword> RANGE{FROM, TO};
const std::vector<Keyword> FIT{FROM, TO, FITTED, OVERWRITE};

// Every command a script may use; a new one is one entry here.
const std::vector<Command> COMMANDS = {
    {"load", {"FILE"}, {}, "load FILE", codec(read_file_request, run_load, write_file_request)},
    {"append",
     {"FILE"},
     {},
     "append FILE",
     codec(read_file_request, run_append, write_file_request)},
    {"save", {"FILE"}, {}, "save FILE", codec(read_file_request, run_save, write_file_request)},
    {"import",
     {"columns|rows|csv|sav|dta|sas|sqlite", "NAMES"},
     {{"delimiter", KEY_TEXT}, {"decimal", KEY_TEXT}, {"header", KEY_TEXT}, {"missing", KEY_TEXT}},
     "import columns|rows|sav|dta|sas FILE | import csv FILE [delimiter ,|;|tab|space] "
     "[decimal comma] [header yes|no] [missing WORD]... | import sqlite FILE QUERY",
     codec(read_import, run_import, write_import),
     check_import},
    {"export",
     {"csv", "NAMES"},
     {},
     "export csv FILE [VARS]",
     codec(read_export, run_export, write_export),
     check_export},
    {"table",
     {"csv", "FILE"},
     {},
     "table csv FILE",
     codec(read_table, run_table, write_table),
     check_table},
    {"log",
     {"standard|tex|html|latex|markdown", "FILE"},
     {},
     "log standard|tex|html|latex|markdown FILE",
     codec(read_log, run_log, write_log)},
    {"logging",
     {"standard|tex|html|latex|markdown", "on|off"},
     {},
     "logging standard|tex|html|latex|markdown on|off",
     codec(read_log_flag, run_logging, write_log_flag)},
    {"verbose",
     {"standard|tex|html|latex|markdown", "on|off"},
     {},
     "verbose standard|tex|html|latex|markdown on|off",
     codec(read_log_flag, run_verbose, write_log_flag)},
    {"set", {"KEY", "VALUE"}, {}, "set KEY VALUE", codec(read_set, run_set, write_set), check_set},
    {"prefs",
     {"load|defaults"},
     {},
     "prefs load|defaults",
     codec(read_prefs, run_prefs, write_prefs)},
    {"answer", {"WORD"}, {}, "answer WORD", codec(read_answer, run_answer, write_answer)},
    {"describe", {}, {}, "describe", codec(read_describe, run_describe, write_describe)},
    {"label", {"TEXT"}, {}, "label TEXT", codec(read_label, run_label, write_label)},
    {"list", {"NAMES"}, RANGE, "list VARS [from N] [to N]", codec(read_list, run_list, write_list)},
    {"drop",
     {"NAMES"},
     RANGE,
     "drop VARS [from N to N]",
     codec(read_drop, run_drop, write_drop),
     check_drop},
    {"rename", {"OLD", "NEW"}, {}, "rename OLD NEW", codec(read_rename, run_rename, write_rename)},
    {"summarize",
     {"NAMES"},
     {{"by", KEY_VARIABLE}, {"normality", KEY_FLAG}, FROM, TO},
     "summarize VARS [by G] [normality] [from N] [to N]",
     codec(read_summarize, run_summarize, write_summarize)},
    {"correlate",
     {"NAMES"},
     RANGE,
     "correlate VARS [from N] [to N]",
     codec(read_correlate, run_correlate, write_correlate)},
    {"regress",
     {"DEP", "NAMES"},
     {FROM, TO, FITTED, OVERWRITE, {"robust", KEY_TEXT}, {"lags", KEY_WHOLE},
      {"diagnostics", KEY_FLAG}, {"plots", KEY_TEXT}},
     "regress DEP VARS [from N] [to N] [fitted NAME [overwrite]] [robust hc0|hc1|hc2|hc3|hac "
     "[lags L]] [diagnostics] [plots FILE_PREFIX]",
     codec(read_regress, run_regress, write_regress),
     check_regress},
    {"logit",
     {"DEP", "NAMES"},
     FIT,
     "logit DEP VARS [from N] [to N] [fitted NAME [overwrite]]",
     codec(read_logit, run_logit, write_logit)},
    {"anova",
     {"NAMES"},
     {{"block", KEY_VARIABLE}, {"categories", KEY_WHOLE}, {"by", KEY_VARIABLE}, FROM, TO},
     "anova VARS [block B [categories C]]|Y by G [from N] [to N]",
     codec(read_anova, run_anova, write_anova),
     check_anova},
    {"signtest",
     {"A", "B"},
     {{"p", KEY_REAL}, FROM, TO},
     "signtest A B [p P] [from N] [to N]",
     codec(read_signtest, run_signtest, write_signtest)},
    {"ttest",
     {"NAMES"},
     {{"by", KEY_VARIABLE}, FROM, TO},
     "ttest A B|Y by G [from N] [to N]",
     codec(read_ttest, run_ttest, write_ttest),
     check_two_or_by},
    {"pairedt",
     {"NAMES"},
     RANGE,
     "pairedt A B [from N] [to N]",
     codec(read_group_test, run_group_test, write_group_test),
     check_two},
    {"signedrank",
     {"NAMES"},
     RANGE,
     "signedrank A B [from N] [to N]",
     codec(read_group_test, run_group_test, write_group_test),
     check_two},
    {"ranksum",
     {"NAMES"},
     {{"by", KEY_VARIABLE}, FROM, TO},
     "ranksum A B|Y by G [from N] [to N]",
     codec(read_group_test, run_group_test, write_group_test),
     check_two_or_by},
    {"kruskal",
     {"NAMES"},
     {{"by", KEY_VARIABLE}, FROM, TO},
     "kruskal VARS|Y by G [from N] [to N]",
     codec(read_group_test, run_group_test, write_group_test),
     check_by_one},
    {"normality",
     {"NAMES"},
     RANGE,
     "normality VARS [from N] [to N]",
     codec(read_group_test, run_group_test, write_group_test)},
    {"crosstab",
     {"A", "B"},
     {{"exact", KEY_FLAG}, {"percent", KEY_TEXT}, FROM, TO},
     "crosstab A B [exact] [percent row|column|total] [from N] [to N]",
     codec(read_crosstab, run_crosstab, write_crosstab),
     check_crosstab},
    {"durbinwatson",
     {"V"},
     RANGE,
     "durbinwatson V [from N] [to N]",
     codec(read_test, run_durbinwatson, write_durbinwatson)},
    {"outliers",
     {"NAMES"},
     RANGE,
     "outliers VARS [from N] [to N]",
     codec(read_filter, run_filter, write_filter)},
    {"detrend",
     {"NAMES"},
     RANGE,
     "detrend VARS [from N] [to N]",
     codec(read_filter, run_filter, write_filter)},
    {"generate",
     {"NAME", "NAMES"},
     {FROM, TO, DESC, {"continue", KEY_FLAG}},
     "generate NAME KEY... [from N] [to N] [desc TEXT] [continue]",
     codec(read_generate, run_generate, write_generate),
     check_generate},
    {"plot",
     {"NAMES"},
     {{"vs", KEY_VARIABLE, true},
      FROM,
      TO,
      SAVE,
      TITLE,
      XLABEL,
      YLABEL,
      XRANGE,
      YRANGE,
      FORMAT,
      OPTIONS,
      {"styles", KEY_TEXT}},
     "plot YVARS vs X [from N] [to N] [save FILE] [GRAPH SETTINGS]",
     graph_codec(false),
     check_graph},
    {"histogram",
     {"X"},
     {{"bars", KEY_WHOLE}, FROM, TO, SAVE, TITLE, XLABEL, YLABEL, XRANGE, FORMAT, OPTIONS},
     "histogram X [bars N] [from N] [to N] [save FILE] [GRAPH SETTINGS]",
     graph_codec(true),
     check_graph},
    {"input",
     {"NAME", "FILE"},
     {DESC},
     "input NAME FILE [desc TEXT]",
     codec(read_input, run_input, write_input)},
    {"startup",
     {"NAMES"},
     {},
     "startup OPTION [FILE]",
     codec(read_startup, run_startup, write_startup)},
    {"gafit",
     {"DEP", "NAMES"},
     FIT,
     "gafit DEP VARS [from N] [to N] [fitted NAME [overwrite]]",
     codec(read_gafit, run_gafit, write_gafit)},
    {"nnfit",
     {"OUT", "NAMES"},
     {{"hidden", KEY_WHOLE}, FROM, TO, FITTED, OVERWRITE},
     "nnfit OUT VARS [hidden H] [from N] [to N] [fitted NAME [overwrite]]",
     codec(read_nnfit, run_nnfit, write_nnfit)},
    {"seed", {"N"}, {}, "seed N", codec(read_seed, run_seed, write_seed), check_seed},
};

}  // namespace

const std::vector<Command>& script_commands() { return COMMANDS; }

// Null when no command has the name. The pointer leads into the constant table, so it stays good
// while the program runs and may be kept.
const Command* find_command(const std::string& name) {
    for (const Command& c : COMMANDS)
        if (name == c.name) return &c;
    return nullptr;
}

// True when at least one command uses the word as a keyword, whichever it is. LineWriter::bare
// combines this with the command's own list to tell another command's keyword from one that would
// be misread.
bool is_script_keyword(const std::string& word) {
    for (const Command& c : COMMANDS)
        if (c.keyword(word)) return true;
    return false;
}

std::string command_names() {
    std::string names;
    // The comma goes in front of each name but the first, giving "load, append, save" and so on in
    // table order. The std::string around the separator is needed, because two character pointers
    // cannot be joined with +.
    for (const Command& c : COMMANDS) names += std::string(names.empty() ? "" : ", ") + c.name;
    return names;
}

// Writes the line that would give this request when read, or an empty string when there is none to
// write. The names and default ranges come from wb as it is now, so the line has to be made while
// the dataset still matches the slots in the request.
std::string encode_line(const Workbench& wb, const char* command, std::type_index type,
                        const void* request) {
    const Command* c = find_command(command);
    // request carries no type of its own, so the one given has to equal the codec's before a
    // writer may cast the pointer. An unknown command, another type or a codec without a writer
    // all end in the empty string.
    if (!c || c->codec.type != type || !c->codec.write) return "";
    LineWriter w(*c);
    c->codec.write(w, wb, request);
    return w.line();
}
