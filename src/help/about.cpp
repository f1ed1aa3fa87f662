/*
 * Builds the text of the About box as a list of lines, from fixed tables and a few lines formatted
 * with the version and the build's date and time. The tables hold one string per displayed line,
 * and about_lines joins them in reading order with separators between the sections. The text
 * depends on nothing but compile-time values, so repeated calls give the same list.
 */
#include "help/about.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "zorvat.h"

const char* const ABOUT_ACKNOWLEDGEMENT =
    "Thanks to all who\nreported a bug or\nsent a better formula.";

namespace {

const char* const SEPARATOR = "-------------------------------------------------------------";
// Stands for a blank line: spaces rather than an empty string.
const char* const GAP = "   ";

const char* const LICENCE[] = {
    "Copyright (C) the zorvat developers.",
    GAP,
    "zorvat is free software: you can redistribute it",
    "and/or modify it under the terms of the GNU General",
    "Public License, version 2 or (at your option) any",
    "later version, as published by the Free Software",
    "Foundation.",
    GAP,
    "zorvat is distributed in the hope that it will be",
    "useful, but WITHOUT ANY WARRANTY; without even",
    "the implied warranty of MERCHANTABILITY or",
    "FITNESS FOR A PARTICULAR PURPOSE. See the GNU",
    "General Public License (Help --> See the License)",
    "for the details.",
};

const char* const TOOLS[] = {
    "Built on the XForms toolkit for X11 and compiled",
    "with the GNU C++ compiler; gnuplot draws the graphs",
    "and plain TeX with PiCTeX typesets the TeX log.",
};

// Declared apart from its definition to carry the attribute, which lets the compiler check the
// arguments against the format string. A result longer than TEXT_SIZE - 1 characters is cut.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char text[TEXT_SIZE];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// __TIMESTAMP__ is this file's last change as "Www Mmm dd hh:mm:ss yyyy".
std::string source_date() {
    const char* stamp = __TIMESTAMP__;
    // The month is at offset 4, the day at 8 and the year at 20. The precisions stop the copy
    // after 3 and 4 characters, and atoi skips the space that pads a one-digit day, so " 7"
    // becomes 7.
    return format("%.3s %d %.4s", stamp + 4, atoi(stamp + 8), stamp + 20);
}

}  // namespace

// The total must agree with ABOUT_LINES, 44: 5 heading lines, 14 of licence, 3 of tools, 8 on
// contact and releases, 2 dates, and 12 from the four calls of rule, which adds 3 each time.
std::vector<std::string> about_lines() {
    std::vector<std::string> lines;
    auto add = [&lines](const std::string& line) { lines.push_back(line); };
    auto rule = [&add]() {
        add(GAP);
        add(SEPARATOR);
        add(GAP);
    };

    add(format("zorvat v%d.%d -- A Program for Statistics", VERSION_MAJOR, VERSION_MINOR));
    add("Written by the zorvat developers.");
    add(GAP);
    add("Balloon help by the tips module of zorvat,");
    add("written by the zorvat developers for XForms.");

    rule();
    for (const char* line : LICENCE) add(line);

    rule();
    for (const char* line : TOOLS) add(line);
    rule();

    add("Bug reports and better formulas: zorvat@example.org");
    add(GAP);
    add("Primary site:    https://zorvat.example.org/");
    add(GAP);
    add("Secondary site:  https://mirror.example.net/zorvat/");
    add(GAP);
    add("Releases are named zorvat-MAJOR.MINOR.tar.gz after");
    add(format("the version: this one is zorvat-%d.%d.tar.gz.", VERSION_MAJOR, VERSION_MINOR));
    rule();

    add("The source code is dated " + source_date());
    add(format("and was compiled on %s at %s.", __DATE__, __TIME__));
    return lines;
}
