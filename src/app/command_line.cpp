#include "app/command_line.h"

#include <cstring>

#include "core/busy_scope.h"
#include "core/file_ptr.h"
#include "workbench/workbench.h"
#include "data/ascii_import.h"
#include "data/data_file.h"
#include "data/zvd_file.h"
#include "output/logs.h"
#include "script/script_recorder.h"

namespace {

const char* const HELP_LINES[] = {
    "\t-h\t\t\tDisplay this help\n",
    "\t-help\t\t\tDisplay this help\n",
    "\t--help\t\t\tDisplay this help\n",
    "\t-v\t\t\tDisplay version information\n",
    "\t-version\t\tDisplay version information\n",
    "\t--version\t\tDisplay version information\n",
    "\t-display name\t\tRun on display specified by name\n",
    "\t-private\t\tUse a private colourmap\n",
    "\t-shared\t\t\tShare the colourmap (ie. avoid flashing)\n",
    "\t-stdcmp\t\t\tUse a standard colourmap\n",
    "\t-double\t\t\tEnable double buffering\n",
    "\t-log name\t\tOpen standard log on file specified by name\n",
    "\t-tlog name\t\tOpen TeX format log on file specified by name\n",
    "\t-hlog name\t\tOpen HTML format log on file specified by name\n",
    "\t-batch file\t\tRun the commands in file without a display\n",
    "\t-record file\t\tWrite the commands done in the windows to file\n",
    "\t-irow name\t\tImport row-format ascii data from name\n",
    "\t-ical name\t\tImport column-format ascii data from name\n",
    "\tzvd_file_name\t\tLoad .zvd data from zvd_file_name\n",
};

struct LogOption {
    const char* option;
    LogKind kind;
    const char* alert;
    const char* opened;
    const char* missing;
};

const LogOption LOG_OPTIONS[] = {
    {"-log", LOG_STANDARD, "Sorry, could not open the requested file as a log.",
     "Log File Opened on %s", "ERROR: log option specified with no file name"},
    {"-tlog", LOG_TEX, "Sorry, could not open the requested file as a TeXLog",
     "TeXLog File Opened on %s", "ERROR: tlog option specified with no file name"},
    {"-hlog", LOG_HTML, "Sorry, could not open the requested file as an HTML Log",
     "HTML Log File Opened on %s", "ERROR: hlog option specified with no file name"},
};

bool is_any(const char* arg, const char* a, const char* b, const char* c) {
    return strcmp(arg, a) == 0 || strcmp(arg, b) == 0 || strcmp(arg, c) == 0;
}

}  // namespace

int check_info_options(int argc, char** argv, FILE* out) {
    for (int i = 1; i < argc; i++) {
        if (is_any(argv[i], "-help", "-h", "--help")) {
            fprintf(out, "\nzorvat v%d.%d -- A Program for Statistics\n", VERSION_MAJOR,
                    VERSION_MINOR);
            fprintf(out, "\nThe following command line options are available:\n\n");
            for (const char* line : HELP_LINES) fputs(line, out);
            fputs("\n", out);
            return 1;
        }
        if (is_any(argv[i], "-v", "-version", "--version")) {
            fprintf(out, "zorvat v%d.%d -- A Program for Statistics\n", VERSION_MAJOR,
                    VERSION_MINOR);
            return 1;
        }
    }
    return 0;
}

// The file after -record, the last one given; null when there is none.
const char* record_argument(int argc, char** argv) {
    const char* file = nullptr;
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "-record") == 0 && argv[i + 1][0] != '-') file = argv[++i];
    return file;
}

bool start_recording(Workbench& wb, Host& host, ScriptRecorder& recorder, int argc, char** argv) {
    const char* file = record_argument(argc, argv);
    if (!file) return false;
    if (!recorder.open(file)) {
        host.dialogs.alert("Sorry, could not open the requested file as a record",
                           "(Is it a legal file name?)", "");
        return false;
    }
    wb.recorder = &recorder;
    return true;
}

void run_command_line(Workbench& wb, Host& host, int argc, char** argv) {
    Output& out = wb.out;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        const char* file = i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
        bool handled = false;
        if (strcmp(arg, "-record") == 0) {
            // Opened before the walk, so that the options before it are recorded too.
            if (file)
                i++;
            else
                out.print_line("start", "ERROR: record option specified with no file name");
            continue;
        }
        // Each option is a script's "startup" line.
        RecordLine line("startup");
        line.text(arg);
        bool takes_file =
            arg[0] == '-' && file &&
            (strcmp(arg, "-log") == 0 || strcmp(arg, "-tlog") == 0 || strcmp(arg, "-hlog") == 0 ||
             strcmp(arg, "-icol") == 0 || strcmp(arg, "-ical") == 0 || strcmp(arg, "-irow") == 0);
        if (takes_file) line.text(file);
        Recording record(wb, line);

        for (const LogOption& o : LOG_OPTIONS) {
            if (strcmp(arg, o.option) != 0) continue;
            handled = true;
            if (!file) {
                out.print_line("start", o.missing);
                break;
            }
            i++;
            if (!open_log_file(out, o.kind, file)) {
                host.dialogs.alert(o.alert, "(Is it a legal file name?)", "");
                return;
            }
            out.print_linef("start", o.opened, file);
            write_log_header(out, wb.prefs, o.kind);
            break;
        }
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
            FilePtr f = open_data_file(file);
            if (!f) {
                host.dialogs.alert("Sorry, could not open the requested file to import data",
                                   "(Is it a legal file name?)", "");
                return;
            }
            BusyScope busy(host.state);
            if (columns)
                ascii_import_columns(wb, host, f.release(), file);
            else
                ascii_import_rows(wb, host, f.release(), file);
            continue;
        }

        if (arg[0] == '-') {
            out.print_linef("start", "ERROR: Command line option is invalid: %s", arg);
            continue;
        }
        if (!load_from_argument(wb, host, arg)) return;
    }
}
