// The LaTeX and Markdown logs: what a line, a table and a saved graph become in a
// document meant for a paper (pdflatex) or for the web (GitHub-flavoured Markdown).
// Pure text functions: Output decides when they are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/table.h"

// The LaTeX log's frame: a complete article up to its body, and the body's end,
// which is written when the log is closed and taken off when it is reopened.
extern const char LATEX_HEAD[];
extern const char LATEX_TAIL[];

// Text for LaTeX's body in T1 with utf8 input: every special character as the
// command that prints it, a control byte or a byte that is no UTF-8 as \ooo, a
// character the fonts lack as [U+XXXX]; nothing of it can end a group, an argument
// or the run.
std::string latex_text(std::string_view text);
// A plain line as a paragraph of its own.
std::string latex_line(std::string_view text);
// A table float with its title as the caption, booktabs rules, each column aligned
// as most of its cells are (numbers right); a long table is a longtable that breaks
// across pages, a wide one is split into blocks of columns with the row labels in
// each. Lines printed inside the table follow it as paragraphs.
std::string latex_table(const Table& table);
// A figure showing the PDF at pdf, with what as its caption; a paragraph naming the
// graph's file when the PDF is missing or its name is one LaTeX cannot open.
std::string latex_graph(const std::string& pdf, bool pdf_saved, const std::string& file,
                        std::string_view what);
// Whether LaTeX reads name as a file name without special handling.
bool latex_file_name_safe(std::string_view name);

// Text for Markdown's inline content: the characters that would start markup
// escaped with a backslash, control bytes as \ooo, bytes that are no UTF-8 as
// U+FFFD. line_start: the text begins a block, where "-", "+" and "1." start lists.
std::string markdown_text(std::string_view text, bool line_start);
// A plain line as a paragraph of its own.
std::string markdown_line(std::string_view text);
// A heading with the title, then a pipe table: its header the rows before the first
// rule (when one to three rows come before it; else an empty header), every later
// row of cells a row of the body, each column aligned as most of its cells are.
std::string markdown_table(const Table& table);
// The graph as an image (the PNG beside it) or, without the PNG, a link to the file.
std::string markdown_graph(const std::string& png, bool png_saved, const std::string& file,
                           std::string_view what);
