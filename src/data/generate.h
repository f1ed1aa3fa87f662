// The calculator behind Data → Generate: a list of values for observations From
// to To, held as "%f" text, combined with a number or a variable and transformed
// in place, then written into the dataset.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

enum Operator { OPERATOR_ADD, OPERATOR_SUBTRACT, OPERATOR_MULTIPLY, OPERATOR_DIVIDE };

// What Go combines the list with when no number is typed: the list itself
// ("(current)" in the operand choice) or a variable.
enum OperandSource { OPERAND_LIST, OPERAND_VARIABLE };
struct Operand {
    OperandSource source = OPERAND_LIST;
    int slot = 0;  // the variable's
};
inline Operand list_operand() { return Operand{}; }
inline Operand variable_operand(int slot) { return Operand{OPERAND_VARIABLE, slot}; }

// A key as a script names it: a word, or "var" with the variable chosen.
struct PressedKey {
    std::string word;
    int slot = -1;
    bool operator==(const PressedKey&) const = default;
};

struct Calculator {
    std::vector<std::string> lines;  // line 1 is observation From
    int from = 1, to = 1;
    Operator op = OPERATOR_ADD;
    bool number_operand = true;  // false: Go takes the chosen operand
    std::string number;          // the number typed with the keys
    Operand operand;
    int shift = 0;         // added to the operand's observation index
    bool changed = false;  // set by Go
    // Observations whose result was undefined (the log of 0, a division by 0, an
    // overflow) and became missing, since the user was last told.
    int undefined = 0;
    // For a recorded session: the keys since the last recorded Write, the seed of
    // their rand, and whether a Write came before (the script's line continues).
    std::vector<PressedKey> pressed;
    std::optional<unsigned> seed;
    bool continued = false;
};

enum Transform {
    TRANSFORM_LOG,
    TRANSFORM_PERCENT,
    TRANSFORM_LAG,
    TRANSFORM_OBS,
    TRANSFORM_RAND,
    TRANSFORM_DIFFERENCE,
    TRANSFORM_SQRT,
    TRANSFORM_SQUARE,
    TRANSFORM_MISSING,
    TRANSFORM_ZERO
};

// The state at opening: L lines of zeros, L the largest count (at least 1).
void reset_calculator(Workbench& wb, Calculator& c);

void press_digit(Calculator& c, char digit);
void press_point(Calculator& c);
void press_erase(Calculator& c);
void press_operator(Calculator& c, Operator op);
void choose_operand(Calculator& c, Operand operand);
void shift_operand(Calculator& c, int delta);
void press_go(Workbench& wb, Calculator& c);
// The warning for the undefined results of the keys since the last one, once
// for all of them; nothing when there were none.
void warn_undefined(Host& host, Calculator& c);
void apply_transform(Workbench& wb, Calculator& c, Transform t);
// Moving the window onto the observations; both keep ObservationRange in step.
// False when memory ran out for the list: nothing moved.
bool move_from(Workbench& wb, Calculator& c, int from);
bool move_to(Workbench& wb, Calculator& c, int to);

std::string operator_display(const Calculator& c);
std::string operand_display(const Workbench& wb, const Calculator& c);

// The Generate window's keys pressed since it opened (or since the last Write,
// with more), then Write under name: a script's generate line. A key is the
// script's word for it (a digit string, "from=N", "log", ...) or a variable (slot).
struct GenerateRequest {
    std::string name;
    std::vector<PressedKey> keys;
    std::string desc;
    bool more = false;  // the list the last Write left goes on
    // From and To moved together before the first key (a script's from and to).
    std::optional<int> from, to;
    bool operator==(const GenerateRequest&) const = default;
};

struct WriteRequest {
    std::string name, desc;
};

// Write (for_done false) or the storing step of Done. False when nothing was
// written: a declined overwrite, a cancelled name prompt, a full dataset.
bool write_values(Workbench& wb, Host& host, Calculator& c, const WriteRequest& request,
                  bool for_done);
// Done: stores a changed list first; true when the window may close.
bool generate_done(Workbench& wb, Host& host, Calculator& c, const WriteRequest& request);
// Cancel and the window manager's close: true when the window may close.
bool generate_cancel(Host& host, const Calculator& c);
