// The batch commands the README and the help text show a user must be the ones the
// program reads: every line of their command tables, with sample words in place of
// the placeholders, and every script line of the help text goes through the script
// parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/preferences.h"
#include "script/script_commands.h"
#include "script/script_parser.h"
#include "testutil.h"

namespace {

const std::string SOURCE = ZORVAT_SOURCE_DIR;

// Described in the help text ahead of their commands, which come with the fits;
// until then their lines are not parsed.
const std::set<std::string> PENDING = {"gafit", "nnfit", "seed"};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The README's command table: the indented block under "## Batch mode".
std::vector<std::string> readme_table() {
    std::vector<std::string> table;
    bool in_section = false, in_block = false;
    for (const std::string& line : lines_of(read_file(SOURCE + "/README.md"))) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Batch mode";
        if (!in_section) continue;
        if (line.rfind("    ", 0) == 0) {
            in_block = true;
            table.push_back(line.substr(4));
        } else if (in_block) {
            break;
        }
    }
    return table;
}

// general.help's table: the fixed-font lines under its heading.
std::vector<std::string> help_table() {
    std::vector<std::string> table;
    bool in_table = false;
    for (const std::string& line : lines_of(read_file(SOURCE + "/help/general.help"))) {
        if (line == "@bBatch command table") {
            in_table = true;
        } else if (in_table && line.rfind("@f  ", 0) == 0) {
            table.push_back(line.substr(4));
        } else if (in_table && !table.empty()) {
            break;
        }
    }
    return table;
}

// The manual page's table: the lines between .RS and .RE of its BATCH MODE section.
std::vector<std::string> manual_page_table() {
    std::vector<std::string> table;
    bool in_section = false, in_table = false;
    for (const std::string& line : lines_of(read_file(SOURCE + "/zorvat.1"))) {
        if (line.rfind(".SH ", 0) == 0) in_section = line == ".SH BATCH MODE";
        if (!in_section) continue;
        if (line == ".RS")
            in_table = true;
        else if (line == ".RE")
            break;
        else if (in_table)
            table.push_back(line);
    }
    return table;
}

// A script line in the help text is shown in the fixed font, indented four blanks.
std::vector<std::string> help_script_lines() {
    std::vector<std::string> script;
    for (const char* topic : HELP_TOPIC_FILES)
        for (const std::string& line : lines_of(read_file(SOURCE + "/help/" + topic)))
            if (line.rfind("@f    ", 0) == 0) script.push_back(line.substr(6));
    return script;
}

std::vector<std::string> split_entries(const std::string& line) {
    std::vector<std::string> entries;
    size_t start = 0, bar;
    while ((bar = line.find(" | ", start)) != std::string::npos) {
        entries.push_back(line.substr(start, bar - start));
        start = bar + 3;
    }
    entries.push_back(line.substr(start));
    return entries;
}

// What a placeholder of the tables stands for in a line that should parse. SETTINGS are
// the graph settings both graphs take; OPTION is a command-line option that takes a file.
const std::map<std::string, std::string> SAMPLES = {
    {"FILE", "data.zvd"},
    {"KIND", "standard"},
    {"KEY", "numb_bars"},
    {"VALUE", "12"},
    {"WORD", "Yes"},
    {"TEXT", "\"two words\""},
    {"VARS", "a b"},
    {"YVARS", "a b"},
    {"DEP", "a"},
    {"OUT", "a"},
    {"NAME", "c"},
    {"OLD", "a"},
    {"NEW", "b"},
    {"N", "3"},
    {"B", "a"},
    {"C", "4"},
    {"P", "0.3"},
    {"A", "a"},
    {"V", "a"},
    {"X", "a"},
    {"Y", "a"},
    {"G", "b"},
    {"H", "2"},
    {"ERRORS", "hac"},
    {"L", "2"},
    {"PREFIX", "res"},
    {"KEY...", "+ a go"},
    {"SETTINGS", "title \"two words\" xlabel a ylabel b xrange 0:10 format png options small"},
    {"OPTION", "-log"},
    {"QUERY", "\"SELECT * FROM t\""},
};

bool is_placeholder(const std::string& word) {
    return !word.empty() &&
           word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ.") == std::string::npos;
}

// The syntax with every optional part in, or with none; each a|b|c word takes its
// first alternative in the first line, its second in the next, and so on.
std::vector<std::string> expand(const std::string& syntax) {
    std::vector<std::string> lines;
    for (bool optional_in : {true, false}) {
        std::vector<std::string> words;
        int depth = 0;
        std::istringstream in(syntax);
        for (std::string word; in >> word;) {
            int opening = 0;
            while (!word.empty() && word[0] == '[') {
                word.erase(0, 1);
                opening++;
            }
            int closing = 0;
            while (!word.empty() && word.back() == ']') {
                word.pop_back();
                closing++;
            }
            depth += opening;
            if (depth == 0 || optional_in) words.push_back(word);
            depth -= closing;
        }
        size_t variants = 1;
        for (const std::string& w : words)
            variants = std::max(variants, (size_t)std::count(w.begin(), w.end(), '|') + 1);
        for (size_t v = 0; v < variants; v++) {
            std::string line;
            for (const std::string& w : words) {
                std::vector<std::string> alternatives;
                std::istringstream alt(w);
                for (std::string a; std::getline(alt, a, '|');) alternatives.push_back(a);
                std::string chosen = alternatives[std::min(v, alternatives.size() - 1)];
                if (is_placeholder(chosen)) {
                    auto sample = SAMPLES.find(chosen);
                    if (sample == SAMPLES.end()) {
                        ADD_FAILURE() << "no sample for " << chosen << " in: " << syntax;
                        continue;
                    }
                    chosen = sample->second;
                }
                line += (line.empty() ? "" : " ") + chosen;
            }
            lines.push_back(line);
        }
    }
    return lines;
}

std::string command_of(const std::string& line) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    return name;
}

// The parser's verdict on one line: empty when it parses, else its message.
std::string parse(const std::string& line) {
    std::string text = line + "\n";
    FILE* script = fmemopen(text.data(), text.size(), "r");
    char* message = nullptr;
    size_t size = 0;
    FILE* err = open_memstream(&message, &size);
    ParsedScript parsed;
    bool ok = parse_script("help", script, err, parsed);
    fclose(script);
    fclose(err);
    std::string said = message ? message : "";
    free(message);
    return ok && parsed.lines.size() == 1 ? "" : said.empty() ? "nothing parsed" : said;
}

void expect_parses(const std::string& line, const char* where) {
    std::string name = command_of(line);
    if (!find_command(name) && PENDING.count(name)) return;
    EXPECT_EQ("", parse(line)) << where << ": " << line;
}

std::set<std::string> known_commands() {
    std::set<std::string> names;
    std::istringstream in(command_names());
    for (std::string name; std::getline(in, name, ',');)
        names.insert(name.substr(name.find_first_not_of(' ')));
    return names;
}

TEST(HelpCommands, EveryEntryOfTheReadmeTableParses) {
    std::vector<std::string> table = readme_table();
    ASSERT_FALSE(table.empty());
    std::set<std::string> listed;
    for (const std::string& line : table)
        for (const std::string& entry : split_entries(line)) {
            listed.insert(command_of(entry));
            for (const std::string& concrete : expand(entry)) expect_parses(concrete, "README");
        }
    // The table is the whole table: every command the program reads is in it.
    for (const std::string& name : known_commands()) EXPECT_TRUE(listed.count(name)) << name;
}

TEST(HelpCommands, EveryEntryOfTheHelpTableParses) {
    std::vector<std::string> table = help_table();
    ASSERT_FALSE(table.empty());
    std::set<std::string> listed;
    for (const std::string& line : table)
        for (const std::string& entry : split_entries(line)) {
            listed.insert(command_of(entry));
            for (const std::string& concrete : expand(entry)) expect_parses(concrete, "help");
        }
    for (const std::string& name : known_commands()) EXPECT_TRUE(listed.count(name)) << name;
}

TEST(HelpCommands, EveryEntryOfTheManualPagesTableParses) {
    std::vector<std::string> table = manual_page_table();
    ASSERT_FALSE(table.empty());
    std::set<std::string> listed;
    for (const std::string& line : table)
        for (const std::string& entry : split_entries(line)) {
            listed.insert(command_of(entry));
            for (const std::string& concrete : expand(entry)) expect_parses(concrete, "zorvat.1");
        }
    for (const std::string& name : known_commands()) EXPECT_TRUE(listed.count(name)) << name;
}

TEST(HelpCommands, EveryScriptLineOfTheHelpTextParses) {
    std::vector<std::string> script = help_script_lines();
    ASSERT_GT(script.size(), 10u);
    for (const std::string& line : script) {
        // The invocations shown beside the scripts are shell lines, not script lines.
        if (line.rfind("zorvat", 0) == 0 || line.rfind("cp ", 0) == 0) continue;
        if (line[0] == '#') continue;
        expect_parses(line, "help script");
    }
}

TEST(HelpCommands, TheExpansionCatchesAWrongLine) {
    // The checks above can fail: a misspelt command, a keyword the command does not
    // take and a missing word are all refused.
    EXPECT_NE("", parse("summarise a b"));
    EXPECT_NE("", parse("ttest a b bars 3"));
    EXPECT_NE("", parse("rename a"));
    EXPECT_EQ((std::vector<std::string>{"import columns data.zvd", "import rows data.zvd",
                                        "import columns data.zvd", "import rows data.zvd"}),
              expand("import columns|rows FILE"));
    EXPECT_EQ((std::vector<std::string>{"regress a a b fitted c overwrite", "regress a a b"}),
              expand("regress DEP VARS [fitted NAME [overwrite]]"));
}

}  // namespace
