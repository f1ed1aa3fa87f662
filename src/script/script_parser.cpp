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

}  // namespace

bool split_line(const std::string& text, Words& words, std::string& error) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                error = "a closing double quote";
                return false;
            }
            words.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = text.find_first_of(" \t\r\"#", i);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

bool parse_args(const Command& c, const Words& words, Args& args, std::string& error) {
    size_t i = 1;
    for (const char* slot : c.slots) {
        Words taken;
        if (strcmp(slot, "NAMES") == 0) {
            while (i < words.size() && !is_keyword(words[i], c.keywords))
                taken.push_back(words[i++]);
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
        const std::string& k = words[i++];
        if (!is_keyword(k, c.keywords)) {
            error = "unexpected \"" + k + "\"; usage: " + c.usage;
            return false;
        }
        if (k == "overwrite") {
            args.overwrite = true;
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
                                                         : nullptr;
        if (number) {
            int n;
            if (!parse_whole_number(value, &n)) {
                error = "a whole number after \"" + k + "\"";
                return false;
            }
            *number = n;
        } else {
            (k == "save"     ? args.save
             : k == "fitted" ? args.fitted
             : k == "desc"   ? args.desc
             : k == "block"  ? args.block
             : k == "p"      ? args.p
                             : args.vs) = value;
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
        std::string error;
        const Command* command = nullptr;
        Args args;
        if (split_line(text, words, error) && !words.empty()) {
            command = find_command(words[0]);
            if (!command) {
                error = "a command (" + command_names() + "), not \"" + words[0] + "\"";
            } else if (parse_args(*command, words, args, error) && command->check)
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
