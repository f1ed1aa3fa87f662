// What the About box says: the program, its licence, the tools it is built with,
// where to find it, and when it was written and built.
#pragma once

#include <string>
#include <vector>

#define ABOUT_LINES 44

// The three lines beside the logo.
extern const char* const ABOUT_ACKNOWLEDGEMENT;

// The About browser's lines, in order; the last two carry the date of this file's
// source and the date and time of the build.
std::vector<std::string> about_lines();
