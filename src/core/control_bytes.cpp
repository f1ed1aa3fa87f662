/*
 * Both public functions share one byte-by-byte pass, differing only in whether tabs and trailing
 * line breaks survive.
 */
#include "core/control_bytes.h"

#include <cstdio>

namespace {

// Taken unsigned, bytes from 0x80 up never test below 0x20, so UTF-8 text passes unchanged.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string escape(std::string_view text, bool keep_layout) {
    // Where the closing run of line breaks starts: with keep_layout, "a\nb\n" gives 3, so the
    // break at 1 is escaped and the one at 3 stays.
    size_t end = text.size();
    if (keep_layout)
        while (end > 0 && text[end - 1] == '\n') end--;
    std::string shown;
    shown.reserve(text.size());
    for (size_t i = 0; i < text.size(); i++) {
        unsigned char c = (unsigned char)text[i];
        if (!is_control(c) || (keep_layout && (c == '\t' || i >= end))) {
            shown += (char)c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            char code[8];
            snprintf(code, sizeof code, "\\%03o", c);
            shown += code;
        }
    }
    return shown;
}

}  // namespace

std::string escaped_controls(std::string_view text) { return escape(text, false); }

std::string terminal_text(std::string_view text) { return escape(text, true); }
