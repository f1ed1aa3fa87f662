#include "script/script_parser.h"

#include <cstring>

#include "core/numbers.h"
#include "script/script_commands.h"

namespace {

bool is_keyword(const std::string& w, const std::vector<const char*>& allowed) {
    for (const char* k : allowed)
        if (w == k) return true;
    return false;
}

// Where the value after a keyword that takes a text goes.
std::optional<std::string>& text_keyword(Args& a, const std::string& k) {
    struct Field {
        const char* keyword;
        std::optional<std::string> Args::*field;
    };
    static const Field FIELDS[] = {
        {"save", &Args::save},     {"fitted", &Args::fitted}, {"desc", &Args::desc},
        {"block", &Args::block},   {"p", &Args::p},           {"title", &Args::title},
        {"xlabel", &Args::xlabel}, {"ylabel", &Args::ylabel}, {"xrange", &Args::xrange},
        {"yrange", &Args::yrange}, {"format", &Args::format}, {"options", &Args::options},
        {"styles", &Args::styles}, {"robust", &Args::robust}, {"plots", &Args::plots},
    };
    for (const Field& f : FIELDS)
        if (k == f.keyword) return a.*f.field;
    return a.vs;
}

}  // namespace

bool split_line(const std::string& text, Words& words, std::string& error,
                std::vector<bool>* quoted) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Inside quotes a doubled double quote stands for one.
            std::string word;
            for (i++;; i++) {
                if (i >= text.size()) {
                    error = "a closing double quote";
                    return false;
                }
                if (text[i] != '"') {
                    word += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    word += '"';
                    i++;
                } else {
                    break;
                }
            }
            words.push_back(word);
            if (quoted) quoted->push_back(true);
            i++;
        } else {
            size_t end = text.find_first_of(" \t\r\"#", i);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(i, end - i));
            if (quoted) quoted->push_back(false);
            i = end;
        }
    }
    return true;
}

std::string quote_word(const std::string& word) {
    bool plain = !word.empty() && word.find_first_of(" \t\r\"#") == std::string::npos &&
                 !is_script_keyword(word);
    if (plain) return word;
    std::string quoted = "\"";
    for (char c : word) quoted += c == '"' ? "\"\"" : std::string(1, c);
    return quoted + "\"";
}

bool parse_args(const Command& c, const Words& words, Args& args, std::string& error,
                const std::vector<bool>* quoted) {
    // A quoted word is always a value, never a keyword.
    auto keyword = [&](size_t i) {
        return !(quoted && i < quoted->size() && (*quoted)[i]) && is_keyword(words[i], c.keywords);
    };
    size_t i = 1;
    for (const char* slot : c.slots) {
        Words taken;
        if (strcmp(slot, "NAMES") == 0) {
            while (i < words.size() && !keyword(i)) taken.push_back(words[i++]);
        } else if (i < words.size()) {
            if (strchr(slot, '|')) {
                std::string choices = std::string("|") + slot + "|";
                if (choices.find("|" + words[i] + "|") == std::string::npos) {
                    error = std::string("one of ") + slot + " after " + c.name;
                    return false;
                }
            }
            taken.push_back(words[i++]);
        }
        if (taken.empty()) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
        args.slots.push_back(taken);
    }
    while (i < words.size()) {
        bool is_key = keyword(i);
        const std::string& k = words[i++];
        if (!is_key) {
            error = "unexpected \"" + k + "\"; usage: " + c.usage;
            return false;
        }
        if (k == "overwrite" || k == "continue" || k == "diagnostics") {
            (k == "overwrite" ? args.overwrite : k == "continue" ? args.more : args.diagnostics) =
                true;
            continue;
        }
        if (i >= words.size()) {
            error = "a value after \"" + k + "\"";
            return false;
        }
        const std::string& value = words[i++];
        std::optional<int>* number = k == "from"         ? &args.from
                                     : k == "to"         ? &args.to
                                     : k == "bars"       ? &args.bars
                                     : k == "categories" ? &args.categories
                                     : k == "hidden"     ? &args.hidden
                                     : k == "lags"       ? &args.lags
                                                         : nullptr;
        if (number) {
            int n;
            if (!parse_whole_number(value, &n)) {
                error = "a whole number after \"" + k + "\"";
                return false;
            }
            *number = n;
        } else {
            text_keyword(args, k) = value;
        }
    }
    for (const char* k : c.keywords)
        if (strcmp(k, "vs") == 0 && !args.vs) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
    return true;
}

bool parse_script(const char* name, FILE* script, FILE* err, std::vector<ParsedLine>& parsed) {
    std::string text;
    int number = 0;
    int c;
    bool more = true;
    while (more) {
        text.clear();
        while ((c = getc(script)) != EOF && c != '\n' && text.size() <= MAX_SCRIPT_LINE)
            text += (char)c;
        more = c != EOF;
        number++;
        // A line is held whole before it is read, so a file without newlines
        // (/dev/zero) would grow it until memory runs out.
        if (text.size() > MAX_SCRIPT_LINE) {
            fprintf(err, "%s:%d: line too long\n", name, number);
            return false;
        }
        if (!more && text.empty()) break;
        Words words;
        std::vector<bool> quoted;
        std::string error;
        const Command* command = nullptr;
        Args args;
        if (split_line(text, words, error, &quoted) && !words.empty()) {
            command = find_command(words[0]);
            if (!command) {
                error = "a command (" + command_names() + "), not \"" + words[0] + "\"";
            } else if (parse_args(*command, words, args, error, &quoted) && command->check)
                error = command->check(args);
        }
        if (!error.empty()) {
            fprintf(err, "%s:%d: expected %s\n", name, number, error.c_str());
            return false;
        }
        if (command) parsed.push_back({number, command, args});
    }
    // A read error ends the loop like the end of the file; half a script is no script.
    if (ferror(script)) {
        fprintf(err, "%s: could not read the script\n", name);
        return false;
    }
    return true;
}
