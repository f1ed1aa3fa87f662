// The main window and the application: the one AppContext, which every XForms
// callback reaches through app().
#pragma once

#include <forms.h>

#include <chrono>

#include "core/availability.h"
#include "ui/abort_window.h"
#include "ui/app_context.h"
#include "ui/xforms_host.h"

struct MainWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* output_area = nullptr;
    FL_OBJECT* menu[MENUS] = {};
    FL_OBJECT* button[BUTTONS] = {};
    FL_OBJECT* about = nullptr;
    FL_OBJECT* status_line = nullptr;
    FL_OBJECT* scroll_slider = nullptr;
};

struct Application;

class MainCommandState : public CommandState {
public:
    static constexpr long POLL_MS = 20;

    explicit MainCommandState(Application& app) : app_(app) {}
    void show_status(const char* text) override;
    void enter_busy() override;
    void leave_busy() override;
    void show_abort(const char* title) override;
    void poll() override;
    void hide_abort() override;
    void dataset_changed(int mode) override;
    bool busy() const { return busy_; }

private:
    Application& app_;
    bool busy_ = false;
    std::chrono::steady_clock::time_point checked_;
};

struct Application : AppContext {
    Application() : AppContext(&xforms_dialogs, main_state) {}
    void set_graph_commands(bool available) override;
    void set_output_font_size(int points) override;

    XformsDialogs xforms_dialogs;
    MainCommandState main_state{*this};
    BrowserSink area;
    MainWindow main;
    AbortWindow abort_window;
};

// Creates every form, hidden, and wires the output area to the output channel.
void create_forms(Application& a);
void refresh_commands(Application& a);
// What a menu item (numbered as the toolkit numbers them) or a toolbar button does.
void run_menu_item(Application& a, int menu, int item);
void run_button(Application& a, int button);

void quit_immediately();
// The quit question after SIGINT/SIGQUIT and the window manager's close.
void ask_quit_from_signal(int signal, void* data);
int ask_quit_at_close(FL_FORM* form, void* data);
