/*
 * Scans the raw argument vector for two things that need handling outside the ordinary options: a
 * request for help or version text, and a file to record the session into. main calls
 * check_info_options before it touches the X display and exits on a nonzero result.
 * start_recording runs once the forms exist, because a failed open is reported through a dialog,
 * and a successful one leaves the recorder attached to the workbench.
 */
#include "app/command_line.h"

#include <cstring>

#include "core/files.h"
#include "workbench/workbench.h"
#include "script/script_recorder.h"

namespace {

// Each entry ends in its own newline, as fputs adds none.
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
    "\t-latex name\t\tOpen LaTeX log on file specified by name\n",
    "\t-md name\t\tOpen Markdown log on file specified by name\n",
    "\t-batch file\t\tRun the commands in file without a display\n",
    "\t-record file\t\tWrite the commands done in the windows to file\n",
    "\t-irow name\t\tImport row-format ascii data from name\n",
    "\t-ical name\t\tImport column-format ascii data from name\n",
    "\t-icsv name\t\tImport CSV or other delimited text from name\n",
    "\t-istat name\t\tImport an SPSS, Stata or SAS file from name\n",
    "\tzvd_file_name\t\tLoad .zvd data from zvd_file_name\n",
};

bool is_any(const char* arg, const char* a, const char* b, const char* c) {
    return strcmp(arg, a) == 0 || strcmp(arg, b) == 0 || strcmp(arg, c) == 0;
}

}  // namespace

int check_info_options(int argc, char** argv, FILE* out) {
    // The first match decides: "-v -h" prints the version alone. Index 0 is the program's name and
    // is skipped.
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
    // The bound i + 1 < argc keeps argv[i + 1] a real argument, so a trailing -record is ignored,
    // as is one followed by a word starting with '-'. With "-record a -record b", a is taken at i
    // = 1, ++i steps over it, and b replaces it at i = 3.
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "-record") == 0 && argv[i + 1][0] != '-') file = argv[++i];
    return file;
}

bool start_recording(Workbench& wb, Host& host, ScriptRecorder& recorder, int argc, char** argv) {
    const char* file = record_argument(argc, argv);
    if (!file) return false;
    int error = 0;
    if (!recorder.open(file, &error)) {
        char why[TEXT_SIZE];
        file_error_line(file, error, why);
        host.dialogs.alert("Sorry, could not open the requested file as a record", why, "");
        return false;
    }
    // Set after a successful open, so a failed one leaves wb.recorder as it was. The workbench
    // holds a plain pointer: the recorder must outlive its use, which main ensures with a static
    // object.
    wb.recorder = &recorder;
    return true;
}
