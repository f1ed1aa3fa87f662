/*
 * Walks the program's arguments once from left to right and acts on an option when it reaches it:
 * opens a log, imports a text, CSV or statistics file, or loads a dataset. Words of one option are
 * gathered in a StartupRequest and a Recording is held while the option runs. A missing file name
 * or an unknown option prints an error line and the walk goes on, but a log or import file that
 * cannot be opened ends it after an alert.
 */
#include "script/startup_options.h"

#include <cstring>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "core/files.h"
#include "core/recorder.h"
#include "data/ascii_import.h"
#include "data/csv_import.h"
#include "data/data_file.h"
#include "data/stat_import.h"
#include "data/zvd_file.h"
#include "output/logs.h"
#include "workbench/workbench.h"

namespace {

// alert heads the box shown when the log cannot be opened. opened is a printf format and must keep
// exactly one %s, which takes the file name.
struct LogOption {
    const char* option;
    LogKind kind;
    const char* alert;
    const char* opened;
    const char* missing;
};

// An option added here must also go into the takes_file test below, or its file name is left out
// of the recorded line.
const LogOption LOG_OPTIONS[] = {
    {"-log", LOG_STANDARD, "Sorry, could not open the requested file as a log.",
     "Log File Opened on %s", "ERROR: log option specified with no file name"},
    {"-tlog", LOG_TEX, "Sorry, could not open the requested file as a TeXLog",
     "TeXLog File Opened on %s", "ERROR: tlog option specified with no file name"},
    {"-hlog", LOG_HTML, "Sorry, could not open the requested file as an HTML Log",
     "HTML Log File Opened on %s", "ERROR: hlog option specified with no file name"},
    {"-latex", LOG_LATEX, "Sorry, could not open the requested file as a LaTeX log",
     "LaTeX Log File Opened on %s", "ERROR: latex option specified with no file name"},
    {"-md", LOG_MARKDOWN, "Sorry, could not open the requested file as a Markdown log",
     "Markdown Log File Opened on %s", "ERROR: md option specified with no file name"},
};

}  // namespace

// With "-log out.txt data.zvd" the first turn opens out.txt and steps over it, and the next turn
// hands data.zvd to load_from_argument.
std::optional<UnreadableFile> run_command_line(Workbench& wb, Host& host, int argc, char** argv) {
    Output& out = wb.out;
    std::optional<UnreadableFile> unreadable;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        // The next word counts as this option's file unless it starts with '-', so "-log -md"
        // leaves -log without a file.
        const char* file = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
        bool handled = false;
        if (strcmp(arg, "-record") == 0) {
            // Opened before the walk, so that the options before it are recorded too.
            if (file)
                i++;
            else
                out.print_line("start", "ERROR: record option specified with no file name");
            // Leaves before the Recording is made, so -record never becomes a startup line itself.
            continue;
        }
        // Each option is a script's "startup" line.
        StartupRequest line{{arg}};
        // Decides only which words are recorded; the branches below step over the file themselves.
        bool takes_file =
            arg[0] == '-' && file &&
            (strcmp(arg, "-log") == 0 || strcmp(arg, "-tlog") == 0 || strcmp(arg, "-hlog") == 0 ||
             strcmp(arg, "-latex") == 0 || strcmp(arg, "-md") == 0 ||
             strcmp(arg, "-icol") == 0 || strcmp(arg, "-ical") == 0 || strcmp(arg, "-irow") == 0 ||
             strcmp(arg, "-icsv") == 0 || strcmp(arg, "-istat") == 0);
        if (takes_file) line.words.push_back(file);
        // Lives to the end of this turn of the loop, so it spans the option's work on every
        // continue and return below.
        Recording record(wb, "startup", line);

        for (const LogOption& o : LOG_OPTIONS) {
            if (strcmp(arg, o.option) != 0) continue;
            handled = true;
            if (!file) {
                out.print_line("start", o.missing);
                break;
            }
            // Steps over the file name, which the next turn would otherwise load as a dataset.
            i++;
            int error = 0;
            if (!open_log_file(out, o.kind, file, &error)) {
                char why[TEXT_SIZE];
                file_error_line(file, error, why);
                host.dialogs.alert(o.alert, why, "");
                return unreadable;
            }
            out.print_linef("start", o.opened, file);
            write_log_header(out, wb.prefs, o.kind);
            break;
        }
        // Also reached after a missing file name, as the break above leaves only the inner loop.
        if (handled) continue;

        // The help text has always named -ical; -icol is what was accepted.
        bool columns = strcmp(arg, "-icol") == 0 || strcmp(arg, "-ical") == 0;
        if (columns || strcmp(arg, "-irow") == 0) {
            if (!file) {
                out.print_line("start", columns ? "ERROR: icol option specified with no file name"
                                                : "ERROR: irow option specified with no file name");
                continue;
            }
            i++;
            int error = 0;
            FilePtr f = open_data_file(file, &error);
            if (!f) {
                char why[TEXT_SIZE];
                file_error_line(file, error, why);
                host.dialogs.alert("Sorry, could not open the requested file to import data", why,
                                   "");
                return unreadable;
            }
            // Made after the file has opened, so the alert above is shown outside it. release()
            // means f no longer closes the file.
            BusyScope busy(host.state);
            if (columns)
                ascii_import_columns(wb, host, f.release(), file);
            else
                ascii_import_rows(wb, host, f.release(), file);
            continue;
        }

        bool stat = strcmp(arg, "-istat") == 0;
        if (stat || strcmp(arg, "-icsv") == 0) {
            if (!file) {
                out.print_line("start", stat ? "ERROR: istat option specified with no file name"
                                             : "ERROR: icsv option specified with no file name");
                continue;
            }
            i++;
            StatKind kind;
            // kind stays unset for -icsv, and is read below only when stat is true.
            if (stat && !stat_kind_of(file, &kind)) {
                host.dialogs.alert("I can't tell what kind of file this is",
                                   "SPSS: .sav .zsav .por   Stata: .dta", "SAS: .sas7bdat .xpt");
                return unreadable;
            }
            BusyScope busy(host.state, "Importing Dataset");
            if (stat)
                import_stat_file(wb, host, file, kind);
            else
                import_csv_file(wb, host, file, CsvOptions{});
            continue;
        }

        // Whatever starts with '-' and matched no branch above ends here; other words are dataset
        // files.
        if (arg[0] == '-') {
            out.print_linef("start", "ERROR: Command line option is invalid: %s", arg);
            continue;
        }
        int error = 0;
        // A false return ends the walk at once, while an error with a true return lets it go on.
        // Only the first such error is kept: if a and b both fail this way, a is returned.
        if (!load_from_argument(wb, host, arg, &error)) return unreadable;
        if (error && !unreadable) unreadable = UnreadableFile{arg, error};
    }
    return unreadable;
}
