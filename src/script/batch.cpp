#include "script/batch.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "core/control_bytes.h"
#include "data/dataset.h"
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

namespace {

// A command that runs out of memory stops the script as any refusal does: batch
// mode never ends in an abort.
void out_of_memory(BatchDialogs& dialogs) {
    dialogs.alert("Not enough memory to go on", "(the command was stopped)", "");
    dialogs.failed = true;
}

int run_script(const char* name, FILE* script, FILE* out, FILE* err) {
    ParsedScript parsed;
    if (!parse_script(name, script, err, parsed)) return 2;

    auto owned = std::make_unique<Batch>();
    Batch& b = *owned;
    set_default_preferences(b.wb.prefs);
    b.wb.out.set_echo(out);
    b.dialogs.err = err;
    b.dialogs.script = name;
    b.wb.out.on_log_failure([&b](LogKind kind) { report_log_failure(b.wb, b.host, kind); });
    for (size_t i = 0; i < parsed.lines.size() && !b.dialogs.failed; i++) {
        b.dialogs.line = parsed.lines[i].number;
        try {
            // Read again as it was checked: only the text of a script is kept.
            Args args;
            std::string error;
            parse_line(parsed.line_text(i), args, error);
            bool answering = strcmp(args.command->name, "answer") == 0;
            args.command->codec.run(b, args);
            if (!answering) b.dialogs.answer.reset();
        } catch (const std::bad_alloc&) {
            b.dialogs.answer.reset();
            out_of_memory(b.dialogs);
        }
        fflush(out);
    }
    release_variables(b.wb.data);
    // A log that lost lines was warned of when it happened; the run still failed.
    bool log_failed = false;
    for (int k = 0; k < LOG_KINDS; k++) {
        LogEntry& e = b.wb.out.logs.log[k];
        int closing = close_log_file(e, (LogKind)k);
        if (closing && !e.error) {
            e.error = closing;
            errno = closing;
            fprintf(err, "%s: could not write the log %s: %s\n", terminal_text(name).c_str(),
                    terminal_text(e.name).c_str(), strerror(errno));
        }
        e.file = nullptr;
        if (e.error) log_failed = true;
    }
    // Standard output is the script's result: a full disk must not pass for success.
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "%s: could not write the standard output\n", terminal_text(name).c_str());
        return 1;
    }
    return b.dialogs.failed || log_failed ? 1 : 0;
}

}  // namespace

int run_batch(const char* name, FILE* script, FILE* out, FILE* err) {
    try {
        return run_script(name, script, out, err);
    } catch (const std::bad_alloc&) {
        // Reading the script or setting up: nothing has run.
        fprintf(err, "%s: not enough memory to run the script\n", terminal_text(name).c_str());
        return 1;
    }
}
