/*
 * Reads SPSS, Stata and SAS files through ReadStat into an ImportTable. The file's extension gives
 * the kind, and the kind chooses the parser and the rules for dates. While parsing, ReadStat calls
 * on_variable, on_value_label and on_value, which share one Reading passed as ctx; variables must
 * arrive before their values, since a value is stored by its variable's index. Only after the
 * parse does read_stat_table even out the column lengths and attach the value labels. The menu
 * command records the request and goes through import_stat_file, which passes the table to
 * import_table.
 */
#include "data/stat_import.h"

#include <readstat.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "core/busy_scope.h"
#include "core/numbers.h"
#include "core/recorder.h"
#include "data/ascii_import.h"
#include "data/data_file.h"
#include "workbench/workbench.h"

namespace {

// Case does not count, so "DATA.SAV" ends with ".sav". The length test keeps the pointer from
// landing before the start of a short path.
bool ends_with(const char* path, const char* suffix) {
    size_t n = strlen(path), m = strlen(suffix);
    return n >= m && strcasecmp(path + n - m, suffix) == 0;
}

bool starts_with(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

const char* const DAYS = "days since 1970-01-01";
// Days from the calendar's start of each program to 1970-01-01.
const double SPSS_EPOCH_DAYS = 141428;  // from 1582-10-14
// Ten years of 365 days plus the leap days of 1960, 1964 and 1968: 3650 + 3.
const double EPOCH_1960_DAYS = 3653;    // from 1960-01-01

// State of one parse. units and label_sets run parallel to the table's columns, one entry each per
// variable; the table itself belongs to the caller.
struct Reading {
    ImportTable* table;
    StatKind kind;
    std::vector<DateUnit> units;
    std::vector<std::string> label_sets;  // the value labels' set of each variable
    // Each set's labels: value as text, label.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> labels;
    std::string error;
};

int on_variable(int index, readstat_variable_t* variable, const char* val_labels, void* ctx) {
    Reading& r = *static_cast<Reading*>(ctx);
    // Entries are appended, so an index out of step would tie values to the wrong column; the
    // abort makes the whole parse fail.
    if (index != (int)r.table->columns.size()) return READSTAT_HANDLER_ABORT;
    ImportColumn& c = r.table->columns.emplace_back();
    const char* name = readstat_variable_get_name(variable);
    const char* label = readstat_variable_get_label(variable);
    const char* format = readstat_variable_get_format(variable);
    c.name = name ? name : "";
    c.label = label ? label : "";
    DateUnit unit;
    if (readstat_variable_get_type_class(variable) == READSTAT_TYPE_CLASS_NUMERIC)
        unit = date_unit(r.kind, format ? format : "");
    // The unit goes into the label because the numbers are converted: "Birth" becomes "Birth (days
    // since 1970-01-01)", and without a label the bracket stands alone. Strings keep the default
    // unit.
    if (*unit.unit) c.label += std::string(c.label.empty() ? "" : " ") + "(" + unit.unit + ")";
    r.units.push_back(unit);
    // Only the set's name is kept, to be looked up after the parse, so labels may come before or
    // after the variables.
    r.label_sets.push_back(val_labels ? val_labels : "");
    return READSTAT_HANDLER_OK;
}

// Gives a labelled value as text. Fractions go through exact_number, since std::to_string stops at
// six decimals and would turn 0.0000001 into 0.000000.
std::string value_text(readstat_value_t value) {
    switch (readstat_value_type(value)) {
        case READSTAT_TYPE_STRING: return readstat_string_value(value);
        case READSTAT_TYPE_INT8: return std::to_string(readstat_int8_value(value));
        case READSTAT_TYPE_INT16: return std::to_string(readstat_int16_value(value));
        case READSTAT_TYPE_INT32: return std::to_string(readstat_int32_value(value));
        case READSTAT_TYPE_FLOAT: return exact_number(readstat_float_value(value));
        case READSTAT_TYPE_DOUBLE: return exact_number(readstat_double_value(value));
        default: return "";
    }
}

int on_value_label(const char* set, readstat_value_t value, const char* label, void* ctx) {
    Reading& r = *static_cast<Reading*>(ctx);
    // Labels of tagged missing values (.a, .b) label no value a variable holds.
    if (readstat_value_is_tagged_missing(value)) return READSTAT_HANDLER_OK;
    // The first label of a set creates it, and labels keep the order of the file. Those of a
    // nameless set land under "", which read_stat_table does not attach.
    r.labels[set ? set : ""].push_back({value_text(value), label ? label : ""});
    return READSTAT_HANDLER_OK;
}

int on_value(int obs_index, readstat_variable_t* variable, readstat_value_t value, void* ctx) {
    Reading& r = *static_cast<Reading*>(ctx);
    int j = readstat_variable_get_index(variable);
    if (j < 0 || j >= (int)r.table->columns.size()) return READSTAT_HANDLER_ABORT;
    // Rows the parser skipped are filled first, so the value lands at its own row: a column of 3
    // rows given obs_index 5 gets two missing values, then this one.
    ImportColumn& c = r.table->columns[j];
    while (c.rows() < obs_index) c.add_missing();
    // Given the variable, ReadStat also counts the values the file itself declares missing for it,
    // not just system and tagged ones.
    if (readstat_value_is_missing(value, variable)) {
        c.add_missing();
        return READSTAT_HANDLER_OK;
    }
    readstat_type_t type = readstat_value_type(value);
    if (type == READSTAT_TYPE_STRING || type == READSTAT_TYPE_STRING_REF) {
        const char* text = readstat_string_value(value);
        if (!text || !*text)
            c.add_missing();
        else
            c.add_text(text);
        return READSTAT_HANDLER_OK;
    }
    double x = type == READSTAT_TYPE_DOUBLE  ? readstat_double_value(value)
               : type == READSTAT_TYPE_FLOAT ? readstat_float_value(value)
               : type == READSTAT_TYPE_INT32 ? readstat_int32_value(value)
               : type == READSTAT_TYPE_INT16 ? readstat_int16_value(value)
                                             : readstat_int8_value(value);
    const DateUnit& unit = r.units[j];
    // Scale first, then shift, in double. SPSS 12219465600 seconds / 86400 = 141429 days, less
    // 141428 is 1, or 1970-01-02. A float steps by 1024 seconds at that size, so narrowing must
    // wait until after this.
    x = x * unit.scale + unit.shift;
    // Tested after the date conversion, on the value that would be stored; converting a larger
    // double to float is undefined. Rows are reported counting from 1.
    if (!std::isfinite(x) || std::fabs(x) > 3.4028234663852886e38) {
        c.add_unreadable();
        r.table->problem(obs_index + 1, exact_number(x) + " in " + c.name +
                                            " is beyond single precision: missing");
        return READSTAT_HANDLER_OK;
    }
    c.add_number((float)x);
    return READSTAT_HANDLER_OK;
}

void on_error(const char* message, void* ctx) {
    Reading& r = *static_cast<Reading*>(ctx);
    // The first message is kept and later ones are ignored; read_stat_table prefers it to
    // ReadStat's general text for the error code.
    if (r.error.empty() && message) r.error = message;
}

}  // namespace

// Kinds group formats by program, so .por counts as STAT_SAV and .xpt as STAT_SAS; read_stat_table
// looks at the extension again to pick the parser. On false *kind is left unset.
bool stat_kind_of(const char* path, StatKind* kind) {
    if (ends_with(path, ".sav") || ends_with(path, ".zsav") || ends_with(path, ".por"))
        *kind = STAT_SAV;
    else if (ends_with(path, ".dta"))
        *kind = STAT_DTA;
    else if (ends_with(path, ".sas7bdat") || ends_with(path, ".xpt") || ends_with(path, ".xport"))
        *kind = STAT_SAS;
    else
        return false;
    return true;
}

// Chooses by the beginning of the format, so widths and details after it do not matter: "DATE9"
// and "DATE11" give the same unit. A format that matches nothing gets the default DateUnit, whose
// empty unit marks a plain number.
DateUnit date_unit(StatKind kind, const char* format) {
    const char* f = format;
    if (kind == STAT_DTA) {
        if (*f == '%') f++;
        // Stata puts a dash after the percent sign for left alignment: "%-td" is the same date as
        // "%td".
        if (*f == '-') f++;
        if (starts_with(f, "td") || (*f == 'd' && !starts_with(f, "dt")))
            return {DAYS, 1, -EPOCH_1960_DAYS};
        if (starts_with(f, "tc")) return {DAYS, 1.0 / 86400000, -EPOCH_1960_DAYS};
        // Weeks to years keep their numbers and only gain a unit: month 120 stays 120, meaning
        // 1970m1.
        if (starts_with(f, "tw")) return {"weeks since 1960w1", 1, 0};
        if (starts_with(f, "tm")) return {"months since 1960m1", 1, 0};
        if (starts_with(f, "tq")) return {"quarters since 1960q1", 1, 0};
        if (starts_with(f, "th")) return {"half-years since 1960h1", 1, 0};
        if (starts_with(f, "ty")) return {"years", 1, 0};
        return {};
    }
    if (kind == STAT_SAV) {
        if (starts_with(f, "DTIME") || starts_with(f, "TIME") || starts_with(f, "MTIME"))
            return {"seconds", 1, 0};
        const char* dates[] = {"DATETIME", "YMDHMS", "DATE", "ADATE", "EDATE",
                               "JDATE",    "SDATE",  "QYR",  "MOYR",  "WKYR"};
        // SPSS holds all of these as seconds, even the ones that show only a day or a month, hence
        // the division by 86400.
        for (const char* d : dates)
            if (starts_with(f, d)) return {DAYS, 1.0 / 86400, -SPSS_EPOCH_DAYS};
        return {};
    }
    // Must come before the list below, where "DATE" also matches the start of "DATETIME20": its
    // seconds would then be taken for days.
    if (starts_with(f, "DATETIME") || starts_with(f, "E8601DT") || starts_with(f, "B8601DT"))
        return {DAYS, 1.0 / 86400, -EPOCH_1960_DAYS};
    if (starts_with(f, "TIME") || starts_with(f, "HHMM") || starts_with(f, "E8601TM"))
        return {"seconds", 1, 0};
    const char* dates[] = {"DATE",  "MMDDYY",   "DDMMYY",   "YYMMDD",  "JULIAN",
                           "MONYY", "WEEKDATE", "WORDDATE", "E8601DA", "B8601DA",
                           "YYMM",  "YYQ",      "MMYY",     "NLDATE",  "EURDF"};
    for (const char* d : dates)
        if (starts_with(f, d)) return {DAYS, 1, -EPOCH_1960_DAYS};
    return {};
}

bool read_stat_table(const char* path, StatKind kind, ImportTable& table, std::string* why) {
    Reading r{&table, kind, {}, {}, {}, {}};
    readstat_parser_t* parser = readstat_parser_init();
    readstat_set_variable_handler(parser, on_variable);
    readstat_set_value_handler(parser, on_value);
    readstat_set_value_label_handler(parser, on_value_label);
    readstat_set_error_handler(parser, on_error);
    readstat_set_handler_character_encoding(parser, "UTF-8");
    readstat_error_t error;
    if (kind == STAT_DTA)
        error = readstat_parse_dta(parser, path, &r);
    else if (kind == STAT_SAV)
        error = ends_with(path, ".por") ? readstat_parse_por(parser, path, &r)
                                        : readstat_parse_sav(parser, path, &r);
    else
        error = ends_with(path, ".xpt") || ends_with(path, ".xport")
                    ? readstat_parse_xport(parser, path, &r)
                    : readstat_parse_sas7bdat(parser, path, &r);
    readstat_parser_free(parser);
    // Columns filled before the failure are dropped, so a half-read file is never imported.
    if (error != READSTAT_OK) {
        *why = r.error.empty() ? readstat_error_message(error) : r.error;
        table.columns.clear();
        return false;
    }
    table.where = "observation";
    long rows = 0;
    // The longest column sets the number of rows, and shorter ones are filled with missing values
    // at the end.
    for (const ImportColumn& c : table.columns) rows = std::max(rows, c.rows());
    for (size_t j = 0; j < table.columns.size(); j++) {
        ImportColumn& c = table.columns[j];
        while (c.rows() < rows) c.add_missing();
        // A dated variable gets no labels: its values were converted while the labels still name
        // the file's numbers. A Stata day 0 is stored as -3653, so a label on 0 would no longer
        // fit.
        auto set = r.labels.find(r.label_sets[j]);
        if (!r.label_sets[j].empty() && set != r.labels.end() && !*r.units[j].unit)
            c.value_labels = set->second;
    }
    return true;
}

const char* stat_kind_word(StatKind kind) {
    return kind == STAT_SAV ? "sav" : kind == STAT_DTA ? "dta" : "sas";
}

void stat_import_command(Workbench& wb, Host& host) {
    BusyScope busy(host.state, "Importing Dataset");
    Recording record(wb);
    auto chosen =
        host.dialogs.select_file(4, "Import an SPSS, Stata or SAS File", "File to Import", "*");
    if (!chosen || chosen->empty()) return;
    StatKind kind;
    if (!stat_kind_of(chosen->c_str(), &kind)) {
        host.dialogs.alert("I can't tell what kind of file this is",
                           "SPSS: .sav .zsav .por   Stata: .dta", "SAS: .sas7bdat .xpt");
        return;
    }
    ImportFormat format = kind == STAT_SAV   ? IMPORT_SAV
                          : kind == STAT_DTA ? IMPORT_DTA
                                             : IMPORT_SAS;
    // Set once the kind is known and before the import: a cancelled choice or an unknown extension
    // sets no request, while a file that fails to read still has one.
    record.set("import", ImportRequest{false, *chosen, format, {}, ""});
    import_stat_file(wb, host, chosen->c_str(), kind);
}

bool import_stat_file(Workbench& wb, Host& host, const char* path, StatKind kind) {
    // ReadStat opens the file itself: only a regular file is handed to it, so a FIFO
    // is never waited on.
    int error = 0;
    FilePtr f = open_data_file(path, &error);
    if (!f) {
        alert_cannot_read(host.dialogs, path, error);
        return false;
    }
    ImportTable table;
    std::string why;
    if (!read_stat_table(path, kind, table, &why)) {
        nothing_to_import(host, path, why.c_str());
        return false;
    }
    return import_table(wb, host, table, path) > 0;
}
