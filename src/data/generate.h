// The calculator behind Data → Generate: a list of values for observations From
// to To, held as "%f" text, combined with a number or a variable and transformed
// in place, then written into the dataset.
#pragma once

#include <string>
#include <vector>

#include "core/host.h"

struct Workbench;

struct Calculator {
    std::vector<std::string> lines;  // line 1 is observation From
    int from = 1, to = 1;
    int op = 1;                      // 1 "+", 2 "-", 3 "x", 4 "/"
    bool number_operand = true;      // false: a variable is the operand
    std::string number;              // the number typed with the keys
    int operand = -1;                // -1 the list itself, else a slot
    int shift = 0;                   // added to the operand's observation index
    int changed = 0;                 // set by Go
};

enum Transform {
    TRANSFORM_LOG, TRANSFORM_PERCENT, TRANSFORM_LAG, TRANSFORM_OBS, TRANSFORM_RAND,
    TRANSFORM_DIFFERENCE, TRANSFORM_SQRT, TRANSFORM_SQUARE, TRANSFORM_MISSING, TRANSFORM_ZERO
};

// The state at opening: L lines of zeros, L the largest count (at least 1).
void reset_calculator(Workbench& wb, Calculator& c);

void press_digit(Calculator& c, char digit);
void press_point(Calculator& c);
void press_erase(Calculator& c);
void press_operator(Calculator& c, int op);
// Item of the operand choice: 1 the list itself, k + 2 slot k.
void choose_operand(Calculator& c, int item);
void shift_operand(Calculator& c, int delta);
void press_go(Workbench& wb, Calculator& c);
void apply_transform(Workbench& wb, Calculator& c, Transform t);
// Moving the window onto the observations; both keep ObservationRange in step.
void move_from(Workbench& wb, Calculator& c, int from);
void move_to(Workbench& wb, Calculator& c, int to);

std::string operator_display(const Calculator& c);
std::string operand_display(const Workbench& wb, const Calculator& c);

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
