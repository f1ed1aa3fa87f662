#include "script/script_recorder.h"

#include <cstring>
#include <ctime>

#include "config/preferences.h"
#include "core/control_bytes.h"
#include "core/files.h"
#include "workbench/workbench.h"
#include "script/script_commands.h"
#include "script/script_parser.h"

namespace {

// The preferences file's lines without its comments: "key value" each.
std::vector<std::string> preference_lines(const Preferences& p) {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    std::vector<std::string> lines;
    if (!f) return lines;
    write_preferences(f, p);
    fclose(f);
    std::string all(text, size);
    free(text);
    for (size_t start = 0, end; start < all.size(); start = end + 1) {
        end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

std::string set_line(const Workbench& wb, const std::string& preference) {
    size_t blank = preference.find(' ');
    std::string key = preference.substr(0, blank);
    std::string value = blank == std::string::npos ? "" : preference.substr(blank + 1);
    return encode_line(wb, "set", SetRequest{key, value});
}

// Whether batch mode reads the line as it was meant: a line it cannot parse
// would stop the whole script before anything ran.
bool replayable(const std::string& text) {
    if (text.find('\n') != std::string::npos) return false;
    Args args;
    std::string error;
    return parse_line(text, args, error) && args.command;
}

std::string joined(const char* l1, const char* l2, const char* l3) {
    std::string text;
    for (const char* part : {l1, l2, l3}) {
        if (!part || !*part) continue;
        if (!text.empty()) text += " / ";
        text += part;
    }
    return text;
}

}  // namespace

bool ScriptRecorder::open(const char* path, int* error) {
    open_ = false;
    failed_ = false;
    path_ = path;
    text_.clear();
    values_files_ = 0;
    depth_ = 0;
    // Batch mode starts from the default preferences.
    Preferences defaults;
    set_default_preferences(defaults);
    preferences_ = preference_lines(defaults);
    time_t now = time(nullptr);
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "# zorvat v%d.%d: a session in the windows, recorded on %s",
             VERSION_MAJOR, VERSION_MINOR, ctime(&now));
    text_ = line;
    text_ += "# Run it again with zorvat -batch " + escaped_controls(path) + "\n";
    ReplaceResult r = replace_file(path, text_);
    if (!r.done()) {
        if (error) *error = r.error;
        text_.clear();
        return false;
    }
    open_ = true;
    return true;
}

void ScriptRecorder::close() {
    open_ = false;
    text_.clear();
}

void ScriptRecorder::write(const std::string& text) {
    // Lines come escaped from the command table; comments quote what they were
    // given, and nothing may end a line early or reach a terminal that shows it.
    if (open_) text_ += escaped_controls(text) + "\n";
}

void ScriptRecorder::flush() {
    if (!open_ || failed_) return;
    ReplaceResult r = replace_file(path_.c_str(), text_);
    if (r.done()) return;
    failed_ = true;
    if (!watch_.inner) return;
    char what[TEXT_SIZE], why[TEXT_SIZE];
    snprintf(what, sizeof what, "Could not write the record file %s", escaped_controls(path_).c_str());
    replace_error_line(path_.c_str(), r, why);
    watch_.inner->warn(what, why, "Recording to it is off");
}

void ScriptRecorder::begin(const Workbench& wb) {
    if (depth_++ > 0) return;
    settings_.clear();
    line_.reset();
    seed_.reset();
    answers_.clear();
    refusal_.reset();
    aborted_.reset();
    lines_before_ = wb.out.lines_shown();
    // Preferences changed since the last command (in the graph window, by the
    // preferences file at start-up) are set before this one.
    std::vector<std::string> now = preference_lines(wb.prefs);
    for (size_t k = 0; k < now.size(); k++)
        if (k >= preferences_.size() || now[k] != preferences_[k])
            settings_.push_back(set_line(wb, now[k]));
    preferences_ = now;
}

void ScriptRecorder::end(const Workbench& wb) {
    if (depth_ == 0 || --depth_ > 0) return;
    for (const std::string& s : settings_) write(s);
    // A command that printed before its alert (a regression's tables, then a taken
    // name for the fitted values) runs again, and its OK lets the script go on.
    bool printed = wb.out.lines_shown() != lines_before_;
    bool again = refusal_ && printed && answers_.empty() && line_ && replayable(*line_);
    if (aborted_ && line_) {
        // Run again, it would go to its end and do what the session never did.
        write("# aborted: " + *line_ + " (" + *aborted_ + ")");
    } else if (refusal_ && !again) {
        // Only refused: nothing to redo, and the script must not stop there.
        write("# refused: " + (line_ ? *line_ + " " : std::string()) + "(" + *refusal_ + ")");
    } else if (line_ && !replayable(*line_)) {
        write("# not replayable: " + *line_);
    } else if (line_) {
        if (again) write("# ended in an alert: " + *refusal_);
        if (seed_) write(encode_line(wb, "seed", SeedRequest{*seed_}));
        for (const std::string& a : answers_) write(encode_line(wb, "answer", AnswerRequest{a}));
        if (again) write("answer OK");
        write(*line_);
        // What the command changed itself, it changes again when the script runs.
        preferences_ = preference_lines(wb.prefs);
    }
    flush();
}

void ScriptRecorder::line(const Workbench& wb, const char* command, std::type_index type,
                          const void* request) {
    if (depth_ == 0) return;
    line_ = encode_line(wb, command, type, request);
    // No row reads that request: the caller's fault, said where it shows.
    if (line_->empty()) line_ = std::string(command) + " (no row of the command table)";
}

void ScriptRecorder::aborted(const std::string& why) {
    if (depth_ > 0) aborted_ = why;
}

void ScriptRecorder::seed(unsigned n) {
    if (depth_ > 0) seed_ = n;
}

void ScriptRecorder::forget_answers() { answers_.clear(); }

std::string ScriptRecorder::values_file(const std::vector<std::string>& lines) {
    if (!open_ || failed_) return "";
    char name[TEXT_SIZE];
    if (snprintf(name, sizeof name, "%s.%d.values", path_.c_str(), ++values_files_) >=
        (int)sizeof name)
        return "";
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    if (!replace_file(name, text).done()) return "";
    return name;
}

Dialogs& ScriptRecorder::watch(Dialogs& inner) {
    watch_.inner = &inner;
    return watch_;
}

void ScriptRecorder::Watch::alert(const char* l1, const char* l2, const char* l3) {
    if (r_.depth_ > 0 && !r_.refusal_) r_.refusal_ = joined(l1, l2, l3);
    inner->alert(l1, l2, l3);
}

void ScriptRecorder::Watch::warn(const char* l1, const char* l2, const char* l3) {
    inner->warn(l1, l2, l3);
}

int ScriptRecorder::Watch::choice(const char* l1, const char* l2, const char* l3, const char* b1,
                                  const char* b2, const char* b3) {
    int pressed = inner->choice(l1, l2, l3, b1, b2, b3);
    const char* buttons[] = {b1, b2, b3};
    if (r_.depth_ > 0 && pressed >= 1 && pressed <= 3 && buttons[pressed - 1])
        r_.answers_.push_back(buttons[pressed - 1]);
    return pressed;
}

void ScriptRecorder::Watch::message(const char* l1, const char* l2, const char* l3) {
    inner->message(l1, l2, l3);
}

std::optional<std::string> ScriptRecorder::Watch::input(const char* msg, const char* def) {
    return inner->input(msg, def);
}

std::optional<std::string> ScriptRecorder::Watch::select_file(int instance, const char* title,
                                                              const char* prompt,
                                                              const char* pattern) {
    return inner->select_file(instance, title, prompt, pattern);
}
