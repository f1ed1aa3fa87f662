// Every object a user can change has a callback of its own (at least the empty
// one): the toolkit's event loop returns any object without one, and the program
// would then leave its loop.
#include "gui_harness.h"

#include "data/commands_window.h"
#include "data/generate_window.h"
#include "data/input_window.h"
#include "fit/ga_fit_window.h"
#include "fit/nn_fit_window.h"
#include "graph/graph_window.h"
#include "output/log_window.h"
#include "stats/anova_window.h"
#include "stats/correlation_window.h"
#include "stats/filters_window.h"
#include "stats/logit_window.h"
#include "stats/regression_window.h"
#include "stats/summarize_window.h"
#include "stats/tests_window.h"

namespace {

using Callbacks = GuiTest;

// Walks the object list of each form named below and requires a callback on whatever can report a
// change. A window added to the program is covered only once its form is added to this table.
TEST_F(Callbacks, NoObjectIsLeftToTheEventLoop) {
    CommandWindows& commands = command_windows();
    LogWindows& logs = log_windows();
    // The name beside each form serves only the failure messages. The neural net window has two
    // entries because its progress display is a form of its own.
    std::vector<std::pair<const char*, FL_FORM*>> forms = {
        {"main", a.main.form},
        {"abort", a.abort_window.form},
        {"standard log", logs.log[LOG_STANDARD].form},
        {"tex log", logs.log[LOG_TEX].form},
        {"html log", logs.log[LOG_HTML].form},
        {"latex log", logs.log[LOG_LATEX].form},
        {"markdown log", logs.log[LOG_MARKDOWN].form},
        {"log viewer", logs.viewer.form},
        {"summarize", summarize_window().form},
        {"correlation", correlation_window().form},
        {"regression", regression_window().form},
        {"logit", logit_window().form},
        {"graph", graph_window().form},
        {"plot attributes", plot_attributes_window().form},
        {"input", input_window().form},
        {"edit chooser", edit_chooser().form},
        {"generate", generate_window().form},
        {"drop", commands.drop.form},
        {"rename", commands.rename.form},
        {"list", commands.list.form},
        {"anova", anova_window().form},
        {"sign test", test_window(TEST_SIGN).form},
        {"means test", test_window(TEST_MEANS).form},
        {"durbin-watson", test_window(TEST_DURBIN_WATSON).form},
        {"filter", filter_window().form},
        {"ga fit", ga_window().form},
        {"nn fit", nn_window().form},
        {"nn progress", nn_window().progress},
    };
    for (auto& [name, form] : forms) {
        // A form that was not built ends the test here, since the loop below would read through
        // the null pointer.
        ASSERT_NE(nullptr, form) << name;
        // Objects of a form are chained through next, and the chain also holds the markers that
        // open and close a group, which is why these are among the passive classes.
        for (FL_OBJECT* obj = form->first; obj; obj = obj->next) {
            // Boxes, texts, frames, charts and read-only browsers never report a change.
            bool passive = (obj->objclass == FL_BROWSER && obj->type == FL_NORMAL_BROWSER) ||
                           obj->objclass == FL_BOX || obj->objclass == FL_TEXT ||
                           obj->objclass == FL_FRAME || obj->objclass == FL_LABELFRAME ||
                           obj->objclass == FL_CHART || obj->objclass == FL_BEGIN_GROUP ||
                           obj->objclass == FL_END_GROUP;
            // Only the plain browser type is let through: a browser whose lines can be selected
            // reports the selection and so needs a callback like a button or an input.
            if (passive) continue;
            // An expectation rather than an assertion, so one run lists each object that lacks a
            // callback. The label may be null, and streaming a null string is not allowed, hence
            // the empty text in its place.
            EXPECT_NE(nullptr, obj->object_callback)
                << name << ": object of class " << obj->objclass << " labelled \""
                << (obj->label ? obj->label : "") << "\"";
        }
    }
}

}  // namespace
