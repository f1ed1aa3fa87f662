// What the core may ask of the front end. The XForms layer implements these with
// the toolkit; tests implement them with scripted fakes; batch mode with text.
#pragma once

#include <optional>
#include <span>
#include <string>

// Modal boxes. alert() refuses or stops a command; warn() reports something the
// command survives (it goes on). Both are the same box on screen, but a script
// runner has to know which of the two happened.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void alert(const char* l1, const char* l2, const char* l3) = 0;
    virtual void warn(const char* l1, const char* l2, const char* l3) = 0;
    // Returns the button pressed, 1 to 3.
    virtual int choice(const char* l1, const char* l2, const char* l3, const char* b1,
                       const char* b2, const char* b3) = 0;
    virtual void message(const char* l1, const char* l2, const char* l3) = 0;
    // Empty optional when the user cancels.
    virtual std::optional<std::string> input(const char* msg, const char* def) = 0;
    // Empty optional when the user cancels; instance picks a selector that remembers
    // its own directory and pattern.
    virtual std::optional<std::string> select_file(int instance, const char* title,
                                                   const char* prompt, const char* pattern) = 0;
};

// The main window's output area.
class LineSink {
public:
    virtual ~LineSink() = default;
    virtual void add_line(const char* text) = 0;
    // A table row: the line as add_line takes it, and the offsets in it at which
    // each cell begins, for a copy that gives the cells back.
    virtual void add_row(const char* text, std::span<const int> cells) {
        (void)cells;
        add_line(text);
    }
    virtual void clear() = 0;
};

// The status line and the busy state of the menus and toolbar.
class CommandState {
public:
    virtual ~CommandState() = default;
    virtual void show_status(const char* text) = 0;
    virtual void enter_busy() = 0;
    // Ends the busy state (it does not nest) and re-applies the availability rules.
    virtual void leave_busy() = 0;
    // The Abort window of long runs: shown before the loop, polled once a step
    // (windows redraw and the Abort button can set the workbench's abort flag),
    // hidden after it.
    virtual void show_abort(const char* title) = 0;
    virtual void poll() = 0;
    virtual void hide_abort() = 0;
    // The dataset changed: variables added (ADDED, the last slot), counts or values
    // changed (COUNTS), or slots dropped or replaced (ALL), as RefreshMode says. A
    // front end that shows the dataset's lists follows it; the others ignore it.
    virtual void dataset_changed(int mode) { (void)mode; }
};

// The two seams a command needs besides the workbench itself.
struct Host {
    Dialogs& dialogs;
    CommandState& state;
};
