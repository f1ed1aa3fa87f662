// The result of a query on a SQLite database, each column a variable: NULL
// missing, text columns categories. The database is only read.
#pragma once

#include <string>

#include "core/host.h"
#include "data/table_import.h"

struct Workbench;

// Runs the one query on the database at path, opened read-only, into the table;
// false with SQLite's message (or why the query is refused) in *why.
bool read_sqlite_table(const char* path, const char* query, ImportTable& table, std::string* why);

// import sqlite: the query's result added to the dataset, with the report.
bool import_sqlite_query(Workbench& wb, Host& host, const char* path, const char* query);
