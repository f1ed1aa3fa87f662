// SPSS, Stata and SAS data files, read through ReadStat: names and labels kept,
// value labels as the coding in the description, every kind of missing value
// missing, strings as categories, dates as days since 1970-01-01.
#pragma once

#include <string>

#include "core/host.h"
#include "data/table_import.h"

struct Workbench;

// The kinds a script names: sav (.sav, .zsav, .por), dta, sas (.sas7bdat, .xpt).
enum StatKind { STAT_SAV, STAT_DTA, STAT_SAS };

// The kind a file's name says, for the window and -istat; false for another name.
bool stat_kind_of(const char* path, StatKind* kind);

// Reads the file into the table; false with ReadStat's reason in *why.
bool read_stat_table(const char* path, StatKind kind, ImportTable& table, std::string* why);

// What a date format makes of a value: the unit it is counted in after the
// change, and the change (days since 1970-01-01 for dates and times of day of a
// calendar; other units as they are). Empty unit for a format that is no date.
struct DateUnit {
    const char* unit = "";
    double scale = 1, shift = 0;  // value * scale + shift
};
DateUnit date_unit(StatKind kind, const char* format);

// The word a script names the kind by.
const char* stat_kind_word(StatKind kind);

// File -> Import SPSS/Stata/SAS...: asks for the file; its name says its kind.
void stat_import_command(Workbench& wb, Host& host);

// import sav|dta|sas: the file read and its variables added, with the report.
bool import_stat_file(Workbench& wb, Host& host, const char* path, StatKind kind);
