#include <gtest/gtest.h>
#include <readstat.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core_fixture.h"
#include "data/sqlite_import.h"
#include "data/stat_import.h"

namespace {

using Strings = std::vector<std::string>;

ssize_t write_bytes(const void* bytes, size_t length, void* ctx) {
    return (ssize_t)fwrite(bytes, 1, length, static_cast<FILE*>(ctx));
}

// A small survey as SPSS or Stata writes it, made with ReadStat's own writer:
// sex with value labels and a user-missing 9 (SPSS), income with a label and a
// system-missing value, a string city, a date.
void write_survey(const std::string& path, StatKind kind) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    readstat_writer_t* w = readstat_writer_init();
    readstat_set_data_writer(w, write_bytes);
    readstat_label_set_t* sexes = readstat_add_label_set(
        w, kind == STAT_SAV ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_INT32, "sexes");
    if (kind == STAT_SAV) {
        readstat_label_double_value(sexes, 1, "male");
        readstat_label_double_value(sexes, 2, "female");
    } else {
        readstat_label_int32_value(sexes, 1, "male");
        readstat_label_int32_value(sexes, 2, "female");
    }
    readstat_variable_t* sex = readstat_add_variable(
        w, "sex", kind == STAT_SAV ? READSTAT_TYPE_DOUBLE : READSTAT_TYPE_INT32, 0);
    readstat_variable_set_label(sex, "Sex of respondent");
    readstat_variable_set_label_set(sex, sexes);
    if (kind == STAT_SAV) readstat_variable_add_missing_double_value(sex, 9);
    readstat_variable_t* income = readstat_add_variable(w, "income", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_label(income, "Yearly income");
    readstat_variable_t* city = readstat_add_variable(w, "city", READSTAT_TYPE_STRING, 16);
    readstat_variable_t* born = readstat_add_variable(w, "born", READSTAT_TYPE_DOUBLE, 0);
    readstat_variable_set_format(born, kind == STAT_SAV ? "DATE11" : "%td");
    if (kind == STAT_SAV)
        readstat_begin_writing_sav(w, f, 3);
    else
        readstat_begin_writing_dta(w, f, 3);
    // 2000-01-01 is 10957 days after 1970-01-01 (30 years of 365 days and the 7 leap
    // days of 1972 to 1996), so SPSS's seconds since 1582-10-14 are
    // (10957 + 141428) * 86400 and Stata's days since 1960-01-01 are 10957 + 3653.
    double y2000 = kind == STAT_SAV ? (10957.0 + 141428) * 86400 : 10957.0 + 3653;
    struct Row {
        int sex;
        double income;
        const char* city;
        double born_days;  // after 2000-01-01
    } rows[] = {{1, 1500.5, "Oslo", 0}, {2, -1, "Bergen", 366}, {9, 2000, "Oslo", -1}};
    for (const Row& r : rows) {
        readstat_begin_row(w);
        if (kind == STAT_SAV)
            readstat_insert_double_value(w, sex, r.sex);
        else if (r.sex == 9)
            readstat_insert_missing_value(w, sex);
        else
            readstat_insert_int32_value(w, sex, r.sex);
        if (r.income < 0)
            readstat_insert_missing_value(w, income);
        else
            readstat_insert_double_value(w, income, r.income);
        readstat_insert_string_value(w, city, r.city);
        double days = r.born_days * (kind == STAT_SAV ? 86400 : 1);
        readstat_insert_double_value(w, born, y2000 + days);
        readstat_end_row(w);
    }
    readstat_end_writing(w);
    readstat_writer_free(w);
    fclose(f);
}

struct OtherFiles : CoreTest {
    Strings contents() {
        Strings out;
        for (int v = 0; v < wb.data.variable_count; v++) {
            const Variable& var = wb.data.variables[v];
            std::string s = std::string(var.name) + "=";
            for (int k = 0; k < var.count; k++) {
                char n[64];
                if (is_missing(wb, var.values[k]))
                    snprintf(n, sizeof n, "%sNA", k ? "," : "");
                else
                    snprintf(n, sizeof n, "%s%.9g", k ? "," : "", var.values[k]);
                s += n;
            }
            out.push_back(s + " [" + var.label + "]");
        }
        return out;
    }
};

TEST_F(OtherFiles, SpssAndStataFilesKeepNamesLabelsCodingsAndMissingValues) {
    for (StatKind kind : {STAT_SAV, STAT_DTA}) {
        wb.data.variable_count = 0;
        area.clear();
        std::string path = dir + (kind == STAT_SAV ? "/survey.sav" : "/survey.dta");
        write_survey(path, kind);
        StatKind found;
        ASSERT_TRUE(stat_kind_of(path.c_str(), &found));
        EXPECT_EQ(kind, found);
        EXPECT_TRUE(import_stat_file(wb, host, path.c_str(), kind)) << path;
        EXPECT_EQ((Strings{"sex=1,2,NA [Sex of respondent: 1=male 2=female]",
                           "income=1500.5,NA,2000 [Yearly income]", "city=1,2,1 [1=Oslo 2=Bergen]",
                           "born=10957,11323,10956 [(days since 1970-01-01)]"}),
                  contents())
            << path;
        ASSERT_LE(3u, area.lines.size());
        EXPECT_EQ("imprt>\tImported 4 variable(s) of 3 observation(s) from " + path, area.lines[0]);
        EXPECT_EQ("imprt>\t2 missing cell(s)", area.lines[1]);
    }
}

TEST_F(OtherFiles, AFileReadStatCannotReadIsAnAlertWithItsReason) {
    std::string path = dir + "/not.sav";
    write_file(path, "this is no SPSS file at all\n");
    dialogs.expect_alert("I can't import anything from " + path,
                         readstat_error_message(READSTAT_ERROR_READ));
    EXPECT_FALSE(import_stat_file(wb, host, path.c_str(), STAT_SAV));
    EXPECT_EQ(0, wb.data.variable_count);
    StatKind kind;
    EXPECT_FALSE(stat_kind_of("data.csv", &kind));
    EXPECT_TRUE(stat_kind_of("DATA.XPT", &kind));
    EXPECT_EQ(STAT_SAS, kind);
}

TEST(DateUnits, EachProgramsCalendar) {
    // SAS and Stata count days from 1960-01-01, 3653 days before 1970-01-01.
    DateUnit sas = date_unit(STAT_SAS, "DATE9");
    EXPECT_STREQ("days since 1970-01-01", sas.unit);
    EXPECT_DOUBLE_EQ(0, 3653 * sas.scale + sas.shift);
    DateUnit sas_time = date_unit(STAT_SAS, "DATETIME20");
    EXPECT_DOUBLE_EQ(1, (3653 + 1) * 86400.0 * sas_time.scale + sas_time.shift);
    DateUnit stata_clock = date_unit(STAT_DTA, "%tc");
    EXPECT_DOUBLE_EQ(0.5, (3653 + 0.5) * 86400000.0 * stata_clock.scale + stata_clock.shift);
    EXPECT_STREQ("months since 1960m1", date_unit(STAT_DTA, "%tm").unit);
    EXPECT_STREQ("seconds", date_unit(STAT_SAV, "TIME8").unit);
    EXPECT_STREQ("", date_unit(STAT_SAV, "F8.2").unit);
    EXPECT_STREQ("", date_unit(STAT_DTA, "%9.0g").unit);
}

struct Sqlite : OtherFiles {
    std::string db = dir + "/shop.db";
    void SetUp() override {
        OtherFiles::SetUp();
        sqlite3* d;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(db.c_str(), &d));
        const char* sql =
            "CREATE TABLE sales(id INTEGER, price REAL, shop TEXT, note BLOB, amount TEXT);"
            "INSERT INTO sales VALUES(1, 2.5, 'north', NULL, '10');"
            "INSERT INTO sales VALUES(2, NULL, 'south', x'00ff', '20');"
            "INSERT INTO sales VALUES(3, 4.25, 'north', NULL, 'NA');";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(d, sql, nullptr, nullptr, nullptr));
        sqlite3_close(d);
    }
};

TEST_F(Sqlite, EachResultColumnAVariable) {
    EXPECT_TRUE(
        import_sqlite_query(wb, host, db.c_str(),
                            "SELECT id, price, shop, note, amount, price * 2 AS double_price "
                            "FROM sales ORDER BY id"));
    EXPECT_EQ((Strings{"id=1,2,3 []", "price=2.5,NA,4.25 []", "shop=1,2,1 [1=north 2=south]",
                       "note=NA,NA,NA []", "amount=10,20,NA []", "double_price=5,NA,8.5 []"}),
              contents());
    EXPECT_EQ("imprt>\tRow 2: a blob in note is no value: missing", area.lines.back());
}

TEST_F(Sqlite, TheDatabaseIsOnlyRead) {
    struct Case {
        std::string query;
        std::string why;
    } cases[] = {
        {"SELECT missing_column FROM sales", "SQLite: no such column: missing_column"},
        {"DELETE FROM sales",
         "SQLite: The statement would change the database: only a query that reads is run"},
        {"SELECT 1; DELETE FROM sales", "SQLite: Only one statement is run: the query holds more"},
        // SQLite counts ATTACH as reading; it is refused all the same, and no
        // database is made.
        {"ATTACH DATABASE '" + dir + "/new.db' AS other",
         "SQLite: The statement returns no columns"},
        {"", "SQLite: The query is empty"},
    };
    for (const Case& c : cases) {
        dialogs.expect_alert("I can't import anything from " + db, c.why);
        EXPECT_FALSE(import_sqlite_query(wb, host, db.c_str(), c.query.c_str())) << c.query;
    }
    dialogs.expect_alert("I can't import anything from " + db, "It holds no rows of data");
    EXPECT_FALSE(import_sqlite_query(wb, host, db.c_str(), "SELECT * FROM sales WHERE id > 5"));
    EXPECT_FALSE(file_exists(dir + "/new.db"));
    EXPECT_TRUE(import_sqlite_query(wb, host, db.c_str(), "SELECT count(*) AS n FROM sales"));
    EXPECT_EQ((Strings{"n=3 []"}), contents());
    dialogs.expect_alert("Could not open requested file for reading",
                         "(" + dir + "/none.db: No such file or directory)");
    EXPECT_FALSE(import_sqlite_query(wb, host, (dir + "/none.db").c_str(), "SELECT 1"));
    EXPECT_FALSE(file_exists(dir + "/none.db"));
}

}  // namespace
