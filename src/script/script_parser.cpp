/*
 * Turns script text into checked commands and turns single words back into script text. Each line
 * goes through split_line, which also notes the words that were quoted, and then through
 * parse_args, which sets them against the command's row and fills an Args for the getters to look
 * up. parse_script does this for the whole script but keeps only the text and the place of each
 * command line, discarding every Args. quote_word shares octal_escape with split_line, so that
 * writing and reading agree on what an escape is. An error is worded to follow "expected" in the
 * printed message.
 */
#include "script/script_parser.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/control_bytes.h"
#include "core/numbers.h"
#include "script/script_commands.h"

namespace {

bool is_octal(char c) { return c >= '0' && c <= '7'; }

// "\ooo" at text[i]: the byte it stands for.
bool octal_escape(std::string_view text, size_t i, char* byte) {
    // All three digits must be there: a backslash with fewer octal digits after it is no escape
    // and stays ordinary text.
    if (i + 3 >= text.size() || text[i] != '\\' || !is_octal(text[i + 1]) || !is_octal(text[i + 2]) ||
        !is_octal(text[i + 3]))
        return false;
    int value = (text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0');
    // \377 is 3*64 + 7*8 + 7 = 255, the last value a byte holds; \400 would be 256 and so is left
    // as plain text.
    if (value > 0377) return false;
    *byte = (char)value;
    return true;
}

// The parameter is unsigned because bytes from 0x80 up, as in UTF-8, could be negative as plain
// char and would then pass for control bytes.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// A real written as a script writes it: the whole word a finite or infinite number.
bool parse_real(const std::string& word, double* x) {
    char* end;
    *x = strtod(word.c_str(), &end);
    // For "1.5x" strtod stops at the x, so *end is not the terminator and the word is refused. A
    // number too large for a double comes back infinite and is accepted.
    return !word.empty() && !*end && !std::isnan(*x);
}

}  // namespace

const Args::Given* Args::find(const char* keyword, int type) const {
    const Keyword* k = command ? command->keyword(keyword) : nullptr;
    // text() may also read a KEY_VARIABLE keyword, because parse_args stores its single name in
    // words just as it stores a text.
    bool text_like = type == KEY_TEXT && k && k->type == KEY_VARIABLE;
    if (!k || (k->type != type && !text_like)) {
        fprintf(stderr, "zorvat: the command table gives %s no keyword %s of this type\n",
                command ? command->name : "(none)", keyword);
        abort();
    }
    // Searching from the back makes the last one count: "from 2 from 5" gives 5. Comparing
    // pointers is enough, since both come from the same command's row.
    for (size_t i = given.size(); i-- > 0;)
        if (given[i].keyword == k) return &given[i];
    return nullptr;
}

std::optional<int> Args::whole(const char* keyword) const {
    const Given* g = find(keyword, KEY_WHOLE);
    // The number was parsed as an int and a double holds it exactly, so the cast back loses
    // nothing.
    return g ? std::optional<int>((int)g->number) : std::nullopt;
}

std::optional<double> Args::real(const char* keyword) const {
    const Given* g = find(keyword, KEY_REAL);
    return g ? std::optional<double>(g->number) : std::nullopt;
}

std::optional<std::string> Args::text(const char* keyword) const {
    const Given* g = find(keyword, KEY_TEXT);
    // words[0] exists because parse_args stores exactly one word for a text or variable keyword,
    // or fails.
    return g ? std::optional<std::string>(g->words[0]) : std::nullopt;
}

bool Args::flag(const char* keyword) const { return find(keyword, KEY_FLAG) != nullptr; }

const Words* Args::names(const char* keyword) const {
    const Given* g = find(keyword, KEY_VARIABLES);
    // The pointer leads into this Args and must not outlive it; null means that the keyword was
    // not given.
    return g ? &g->words : nullptr;
}

bool split_line(std::string_view text, Words& words, std::string& error,
                std::vector<bool>* quoted) {
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        // A carriage return counts as a blank, so lines ending in CR LF read like the others.
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Inside quotes a doubled double quote stands for one, \ooo for a byte.
            std::string word;
            // The first i++ steps over the opening quote. The loop leaves i on the closing one,
            // which is stepped over after the word is stored.
            for (i++;; i++) {
                if (i >= text.size()) {
                    error = "a closing double quote";
                    return false;
                }
                char byte;
                if (octal_escape(text, i, &byte)) {
                    word += byte;
                    // Three here and one from the loop pass the escape's four characters.
                    i += 3;
                } else if (text[i] != '"') {
                    word += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    word += '"';
                    i++;
                } else {
                    break;
                }
            }
            // Stored even when empty: "" is how a script gives an empty word.
            words.push_back(word);
            if (quoted) quoted->push_back(true);
            i++;
        } else {
            // A quote or "#" ends a bare word even without a blank: ab"c d" gives the two words ab
            // and c d. Backslashes are not escapes here. quote_word must quote for every character
            // in this set.
            size_t end = text.find_first_of(" \t\r\"#", i);
            if (end == std::string::npos) end = text.size();
            words.push_back(std::string(text.substr(i, end - i)));
            if (quoted) quoted->push_back(false);
            i = end;
        }
    }
    return true;
}

std::string quote_word(const std::string& word) {
    // A keyword of any command forces quotes, not just one of the command being written; bare, a
    // variable with such a name could end a list of names in parse_args.
    bool plain = !word.empty() && word.find_first_of(" \t\r\"#") == std::string::npos &&
                 !is_script_keyword(word);
    for (char c : word)
        if (is_control((unsigned char)c)) plain = false;
    if (plain) return word;
    std::string quoted = "\"";
    for (size_t i = 0; i < word.size(); i++) {
        unsigned char c = (unsigned char)word[i];
        char byte;
        if (c == '"') {
            quoted += "\"\"";
        } else if (is_control(c) || (c == '\\' && octal_escape(word, i, &byte))) {
            // A backslash that would start an escape stands for itself as \134.
            char code[8];
            // The text \101 inside a quoted word is written \134101, which reads back as a
            // backslash followed by 101, not as the letter A.
            snprintf(code, sizeof code, "\\%03o", c);
            quoted += code;
        } else {
            quoted += (char)c;
        }
    }
    return quoted + "\"";
}

namespace {

bool parse_args(const Command& c, const Words& words, const std::vector<bool>& quoted, Args& args,
                std::string& error) {
    args.command = &c;
    // A quoted word is always a value, never a keyword.
    auto keyword = [&](size_t i) -> const Keyword* {
        return quoted[i] ? nullptr : c.keyword(words[i]);
    };
    size_t i = 1;
    for (const char* slot : c.slots) {
        Words taken;
        std::vector<bool> taken_quoted;
        // The list runs to the first unquoted keyword of this command, so a variable named like a
        // keyword must be quoted to stay in it. The other slots take the next word without that
        // test.
        if (strcmp(slot, "NAMES") == 0) {
            while (i < words.size() && !keyword(i)) {
                taken_quoted.push_back(quoted[i]);
                taken.push_back(words[i++]);
            }
        } else if (i < words.size()) {
            if (strchr(slot, '|')) {
                // The bars on both sides make only a whole choice match: with mean|median, "mea"
                // is looked for as "|mea|" and not found.
                std::string choices = std::string("|") + slot + "|";
                if (choices.find("|" + words[i] + "|") == std::string::npos) {
                    error = std::string("one of ") + slot + " after " + c.name;
                    return false;
                }
            }
            taken_quoted.push_back(quoted[i]);
            taken.push_back(words[i++]);
        }
        if (taken.empty()) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
        // Both lists grow together, so slots[s][w] and quoted[s][w] speak of the same word.
        args.slots.push_back(std::move(taken));
        args.quoted.push_back(std::move(taken_quoted));
    }
    while (i < words.size()) {
        const Keyword* k = keyword(i);
        const std::string& word = words[i++];
        if (!k) {
            error = "unexpected \"" + word + "\"; usage: " + c.usage;
            return false;
        }
        Args::Given given{k, 0, {}};
        if (k->type == KEY_VARIABLES) {
            while (i < words.size() && !keyword(i)) given.words.push_back(words[i++]);
            if (given.words.empty()) {
                error = "a variable after \"" + word + "\"";
                return false;
            }
        } else if (k->type != KEY_FLAG) {
            if (i >= words.size()) {
                error = "a value after \"" + word + "\"";
                return false;
            }
            // The value is taken whatever it is, even a bare word that is also a keyword; only a
            // list of variables stops at one.
            const std::string& value = words[i++];
            int n;
            if (k->type == KEY_WHOLE) {
                if (!parse_whole_number(value, &n)) {
                    error = "a whole number after \"" + word + "\"";
                    return false;
                }
                given.number = n;
            } else if (k->type == KEY_REAL) {
                if (!parse_real(value, &given.number)) {
                    error = "a number after \"" + word + "\"";
                    return false;
                }
            } else {
                given.words.push_back(value);
            }
        }
        args.given.push_back(std::move(given));
    }
    // Checked after the whole line is read, because keywords may come in any order.
    for (const Keyword& k : c.keywords) {
        bool found = false;
        for (const Args::Given& g : args.given) found = found || g.keyword == &k;
        if (k.required && !found) {
            error = std::string("usage: ") + c.usage;
            return false;
        }
    }
    return true;
}

}  // namespace

bool parse_line(std::string_view text, Args& args, std::string& error) {
    Words words;
    std::vector<bool> quoted;
    if (!split_line(text, words, error, &quoted)) return false;
    // args.command stays null here, which is how callers tell a blank or comment line from a
    // command.
    if (words.empty()) return true;
    const Command* command = find_command(words[0]);
    if (!command) {
        error = "a command (" + command_names() + "), not \"" + words[0] + "\"";
        return false;
    }
    if (!parse_args(*command, words, quoted, args, error)) return false;
    // Without a check the result rests on error as the caller passed it, so it must come in empty.
    // args must be fresh too, since parse_args appends to its lists.
    if (command->check) error = command->check(args);
    return error.empty();
}

bool parse_script(const char* name, FILE* script, FILE* err, ParsedScript& parsed) {
    std::string shown_name = terminal_text(name);
    std::string& all = parsed.text;
    int number = 0;
    int c = 0;
    size_t read = 0;  // bytes of the script, newlines and comment lines too
    while (c != EOF) {
        // An offset, not a pointer, because the text may move in memory as it grows.
        size_t start = all.size();
        // The loop may store one byte more than MAX_SCRIPT_LINE, which is how the test below tells
        // a line that is too long from one of exactly that length.
        while (read < MAX_SCRIPT_SIZE && (c = getc(script)) != EOF && c != '\n' &&
               all.size() - start <= MAX_SCRIPT_LINE) {
            all += (char)c;
            read++;
        }
        if (c == '\n') read++;
        number++;
        // A line is held whole before it is read, so a file without newlines
        // (/dev/zero) would grow it until memory runs out.
        if (all.size() - start > MAX_SCRIPT_LINE) {
            fprintf(err, "%s:%d: line too long\n", shown_name.c_str(), number);
            return false;
        }
        if (read >= MAX_SCRIPT_SIZE && c != EOF && getc(script) != EOF) {
            fprintf(err, "%s: script longer than %zu MiB\n", shown_name.c_str(),
                    MAX_SCRIPT_SIZE >> 20);
            return false;
        }
        // The newline that ends the file starts no further line, while a last line without a
        // newline is still parsed.
        if (c == EOF && all.size() == start) break;
        Args args;
        std::string error;
        bool ok = parse_line(std::string_view(all).substr(start), args, error);
        if (!ok) {
            fprintf(err, "%s:%d: expected %s\n", shown_name.c_str(), number,
                    terminal_text(error).c_str());
            return false;
        }
        // Numbers count every line but offsets count only kept text: a command after one comment
        // line gets number 2 and offset 0. Kept lines lie end to end without newlines, so the size
        // is needed to find where one stops.
        if (args.command)
            parsed.lines.push_back({number, start, all.size() - start});
        else
            all.resize(start);  // blank and comment lines need not be kept
    }
    // A read error ends the loop like the end of the file; half a script is no script.
    if (ferror(script)) {
        fprintf(err, "%s: could not read the script\n", shown_name.c_str());
        return false;
    }
    return true;
}
