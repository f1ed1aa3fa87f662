#include "output/logs.h"

#include <ctime>

#include "config/preferences.h"

int open_log_file(Output& out, LogKind kind, const char* file_name) {
    FILE* f = fopen(file_name, "a");
    if (!f) return 0;
    LogEntry& e = out.logs.log[kind];
    if (e.file) fclose(e.file);
    e.file = f;
    snprintf(e.name, sizeof e.name, "%s", file_name);
    e.logging = 1;
    e.verbose = 1;
    return 1;
}

void write_log_header(Output& out, const Preferences& prefs, LogKind kind) {
    FILE* f = out.logs.log[kind].file;
    if (!f) return;
    time_t now = time(nullptr);
    const char* when = ctime(&now);
    switch (kind) {
        case LOG_STANDARD:
            fprintf(f, "#\n#This file was created/appended by zorvat v%d.%d on %s#\n",
                    VERSION_MAJOR, VERSION_MINOR, when);
            break;
        case LOG_TEX:
            fprintf(f, "%%\n%%This file was created/appended by zorvat v%d.%d on %s%%\n",
                    VERSION_MAJOR, VERSION_MINOR, when);
            fprintf(f, "%s\n", prefs.tex_preamble);
            break;
        case LOG_HTML:
            fprintf(f, "<P> This file was created/appended by zorvat v%d.%d on %s </P>\n",
                    VERSION_MAJOR, VERSION_MINOR, when);
            break;
        default: break;
    }
    fflush(f);
}

int open_log(Output& out, const Preferences& prefs, LogKind kind, const char* file_name) {
    if (!open_log_file(out, kind, file_name)) return 0;
    write_log_header(out, prefs, kind);
    return 1;
}
