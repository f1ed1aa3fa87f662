#include "script/script_dialogs.h"

#include <strings.h>

#include "core/control_bytes.h"
#include "zorvat.h"

void BatchDialogs::report(const char* l1, const char* l2, const char* l3) {
    std::string joined;
    for (const char* part : {l1, l2, l3}) {
        if (!part || !*part) continue;
        if (!joined.empty()) joined += " / ";
        joined += part;
    }
    fprintf(err, "%s:%d: %s\n", terminal_text(script).c_str(), line, terminal_text(joined).c_str());
    fflush(err);
}

void BatchDialogs::alert(const char* l1, const char* l2, const char* l3) {
    report(l1, l2, l3);
    // "answer OK" is the alert's OK: the script goes on past it.
    if (!answer || strcasecmp(answer->c_str(), "OK") != 0) failed = true;
}

void BatchDialogs::warn(const char* l1, const char* l2, const char* l3) { report(l1, l2, l3); }

void BatchDialogs::message(const char* l1, const char* l2, const char* l3) { report(l1, l2, l3); }

int BatchDialogs::choice(const char* l1, const char* l2, const char* l3, const char* b1,
                         const char* b2, const char* b3) {
    const char* buttons[] = {b1, b2, b3};
    if (answer)
        for (int b = 0; b < 3; b++)
            if (buttons[b] && strcasecmp(buttons[b], answer->c_str()) == 0) {
                answer.reset();
                return b + 1;
            }
    std::string question = std::string(l1) + (*l2 ? std::string(" / ") + l2 : "") +
                           (*l3 ? std::string(" / ") + l3 : "");
    char line_text[TEXT_SIZE];
    snprintf(line_text, sizeof line_text, "%s question: %s (answer %s, %s or %s)",
             answer ? "answer does not fit the" : "unanswered", question.c_str(), b1, b2, b3);
    report(line_text, "", "");
    failed = true;
    // The safest button: every question's last one declines.
    return 3;
}

// A script gives its texts and files in its lines: a box that asks for one has
// no answer.
std::optional<std::string> BatchDialogs::input(const char* msg, const char*) {
    report(msg, "(batch mode cannot answer this)", "");
    failed = true;
    return std::nullopt;
}

std::optional<std::string> BatchDialogs::select_file(int, const char*, const char*, const char*) {
    return std::nullopt;
}
