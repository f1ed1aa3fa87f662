// The seams of app/host.h over the XForms toolkit.
#pragma once

#include <forms.h>

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "core/host.h"
#include "output/area_copy.h"

class XformsDialogs : public Dialogs {
public:
    void alert(const char* l1, const char* l2, const char* l3) override;
    void warn(const char* l1, const char* l2, const char* l3) override;
    int choice(const char* l1, const char* l2, const char* l3, const char* b1, const char* b2,
               const char* b3) override;
    void message(const char* l1, const char* l2, const char* l3) override;
    std::optional<std::string> input(const char* msg, const char* def) override;
    std::optional<std::string> select_file(int instance, const char* title, const char* prompt,
                                           const char* pattern) override;
};

// The output area. The toolkit's browser redraws itself for every line it is given,
// at a cost that grows with its length, so lines are added with the form frozen and
// the area is drawn at most every REDRAW_MS while they come (less often when a
// drawing itself takes longer), when a command shows a new status or ends (flush),
// and from the event loop once a command stops printing. Like a terminal it keeps
// the newest lines only: past kept + slack lines the oldest are let go, so a List of
// a million rows neither stalls the area nor leaves every later scroll slow; the
// logs keep everything.
class BrowserSink : public LineSink {
public:
    static constexpr long REDRAW_MS = 50;
    static constexpr int KEPT_LINES = 100000;
    static constexpr int SLACK_LINES = 50000;
    // The first line of an area that has let lines go.
    static constexpr const char* DROPPED_LINE =
        "area>\tEarlier lines are no longer shown here; the logs keep them";

    void set_browser(FL_OBJECT* browser) { browser_ = browser; }
    void add_line(const char* text) override;
    void add_row(const char* text, std::span<const int> cells) override;
    void clear() override;
    // The lines the user has selected, top to bottom, each table row with its cells.
    std::vector<AreaLine> selected_lines() const;
    // Draws what arrived since the last drawing.
    void flush();
    // Draws when the last drawing is REDRAW_MS old.
    void flush_if_due();
    bool pending() const { return frozen_; }
    // Tests use a smaller area.
    void set_line_limit(int kept, int slack) {
        kept_ = kept;
        slack_ = slack;
    }

private:
    static void flush_later(int id, void* sink);
    void let_old_lines_go();

    FL_OBJECT* browser_ = nullptr;
    // The cells of the table rows, by line number from 0, with a hash of the line's
    // text: a line the browser no longer holds as it was given is copied as plain
    // text. Plain lines have no cells.
    struct Row {
        size_t hash = 0;
        std::vector<unsigned short> cells;  // a line holds fewer than TEXT_SIZE bytes
    };
    std::vector<Row> rows_;
    bool frozen_ = false;
    int timeout_ = 0;
    std::chrono::steady_clock::time_point frozen_at_;
    // How long to wait between drawings: REDRAW_MS, or four times the last drawing
    // when that took longer, so drawing never takes most of a long listing's time.
    std::chrono::steady_clock::duration interval_ = std::chrono::milliseconds(REDRAW_MS);
    int kept_ = KEPT_LINES;
    int slack_ = SLACK_LINES;
};
