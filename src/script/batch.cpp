#include "script/batch.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "output/logs.h"
#include "script/script_commands.h"

const char* batch_script_argument(int argc, char** argv, bool* missing) {
    *missing = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "-batch") != 0) continue;
        if (i + 1 < argc) return argv[i + 1];
        *missing = true;
        return nullptr;
    }
    return nullptr;
}

int run_batch(const char* name, FILE* script, FILE* out, FILE* err) {
    std::vector<ParsedLine> lines;
    if (!parse_script(name, script, err, lines)) return 2;

    auto owned = std::make_unique<Batch>();
    Batch& b = *owned;
    set_default_preferences(b.wb.prefs);
    b.wb.out.set_echo(out);
    b.dialogs.err = err;
    b.dialogs.script = name;
    b.wb.out.on_log_failure([&b](LogKind kind) { report_log_failure(b.wb, b.host, kind); });
    for (const ParsedLine& p : lines) {
        b.dialogs.line = p.number;
        bool answering = strcmp(p.command->name, "answer") == 0;
        p.command->run(b, p.args);
        if (!answering) b.dialogs.answer.reset();
        b.dialogs.text.reset();
        fflush(out);
        if (b.dialogs.failed) break;
    }
    // A log that lost lines was warned of when it happened; the run still failed.
    bool log_failed = false;
    for (LogEntry& e : b.wb.out.logs.log) {
        if (e.file && fclose(e.file) != 0 && !e.error) {
            e.error = errno;
            fprintf(err, "%s: could not write the log %s: %s\n", name, e.name, strerror(errno));
        }
        e.file = nullptr;
        if (e.error) log_failed = true;
    }
    // Standard output is the script's result: a full disk must not pass for success.
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "%s: could not write the standard output\n", name);
        return 1;
    }
    return b.dialogs.failed || log_failed ? 1 : 0;
}
