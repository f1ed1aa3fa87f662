// Control bytes in texts that come from outside (variable names, file names, script
// words) shown where they could act instead of being seen: a terminal, a comment
// line of a script. The files the program writes (logs, datasets) keep the bytes.
#pragma once

#include <string>
#include <string_view>

// Every byte below 0x20 and DEL as an escape: "\n" for a line break, "\t" for a tab,
// "\ooo" (three octal digits) for the rest. Nothing else changes.
std::string escaped_controls(std::string_view text);
// The same for a terminal, where the program's own tabs and the line breaks that end
// its text lay out what it prints: those stay, every other control byte is escaped.
std::string terminal_text(std::string_view text);
