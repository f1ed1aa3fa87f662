/*
 * Puts the toolkit's message boxes and its browser behind the interfaces the commands print and
 * ask through. In the browser sink the first line after a drawing freezes the form and arms a
 * timeout; further lines pile up until the interval has passed, the timeout fires or flush is
 * called. The cells of table rows are kept beside the browser by line number, so whatever
 * renumbers its lines must shift them as well.
 */
#include "ui/xforms_host.h"

#include <algorithm>
#include <functional>
#include <string_view>

void XformsDialogs::alert(const char* l1, const char* l2, const char* l3) {
    fl_show_alert(l1, l2, l3, 0);
}

void XformsDialogs::warn(const char* l1, const char* l2, const char* l3) {
    fl_show_alert(l1, l2, l3, 0);
}

int XformsDialogs::choice(const char* l1, const char* l2, const char* l3, const char* b1,
                          const char* b2, const char* b3) {
    // Three buttons with the first as the default; the result is the number of the one pressed,
    // from 1.
    return fl_show_choice(l1, l2, l3, 3, b1, b2, b3, 1);
}

void XformsDialogs::message(const char* l1, const char* l2, const char* l3) {
    fl_show_message(l1, l2, l3);
}

std::optional<std::string> XformsDialogs::input(const char* msg, const char* def) {
    const char* answer = fl_show_input(msg, def);
    // Null means cancelled, which stays distinct from an empty answer. The text is copied because
    // the toolkit owns the buffer.
    if (!answer) return std::nullopt;
    return std::string(answer);
}

std::optional<std::string> XformsDialogs::select_file(int instance, const char* title,
                                                      const char* prompt, const char* pattern) {
    // Picks which of the toolkit's file selectors the title and the call below apply to, so it
    // comes first.
    fl_use_fselector(instance);
    fl_set_fselector_title(title);
    const char* chosen = fl_show_fselector(prompt, "", pattern, "");
    if (!chosen) return std::nullopt;
    return std::string(chosen);
}

void BrowserSink::add_line(const char* text) {
    if (!browser_) return;
    if (!frozen_) {
        fl_freeze_form(browser_->form);
        frozen_ = true;
        frozen_at_ = std::chrono::steady_clock::now();
        // A command that prints and returns to the event loop without ending its
        // busy state is drawn from there.
        timeout_ = fl_add_timeout(
            std::chrono::duration_cast<std::chrono::milliseconds>(interval_).count(),
            flush_later, this);
    }
    fl_addto_browser(browser_, text);
    // With the default limits the 150001st line triggers this: 100000 lines stay, plus the notice,
    // so the next trim is 50000 lines away.
    if (fl_get_browser_maxline(browser_) > kept_ + slack_) let_old_lines_go();
    // A command that keeps printing does not return to the event loop, so the timeout alone would
    // not draw its lines.
    flush_if_due();
}

void BrowserSink::let_old_lines_go() {
    // The toolkit deletes a line by moving every line after it, so the newest lines
    // are put into a cleared browser instead, with a line saying what is gone.
    int n = fl_get_browser_maxline(browser_);
    int first = n - kept_ + 1;
    std::vector<std::string> kept;
    kept.reserve(kept_);
    for (int i = first; i <= n; i++) kept.emplace_back(fl_get_browser_line(browser_, i));
    fl_clear_browser(browser_);
    fl_addto_browser(browser_, DROPPED_LINE);
    for (const std::string& line : kept) fl_addto_browser(browser_, line.c_str());
    // rows_ may be shorter than the browser, as plain lines do not extend it. The entries of the
    // dropped lines go and an empty one stands in for the notice, so index i - 1 still belongs to
    // line i.
    if (rows_.size() > (size_t)(first - 1))
        rows_.erase(rows_.begin(), rows_.begin() + (first - 1));
    else
        rows_.clear();
    rows_.insert(rows_.begin(), Row{});
}

void BrowserSink::add_row(const char* text, std::span<const int> cells) {
    add_line(text);
    if (!browser_) return;
    // Read after add_line, which may have trimmed the browser and renumbered its lines.
    size_t line = (size_t)fl_get_browser_maxline(browser_);
    if (line == 0) return;
    if (rows_.size() < line) rows_.resize(line);
    Row& row = rows_[line - 1];
    row.hash = std::hash<std::string_view>{}(text);
    row.cells.assign(cells.begin(), cells.end());
}

void BrowserSink::clear() {
    if (browser_) fl_clear_browser(browser_);
    rows_.clear();
}

std::vector<AreaLine> BrowserSink::selected_lines() const {
    std::vector<AreaLine> lines;
    if (!browser_) return lines;
    int n = fl_get_browser_maxline(browser_);
    for (int i = 1; i <= n; i++) {
        if (!fl_isselected_browser_line(browser_, i)) continue;
        const char* text = fl_get_browser_line(browser_, i);
        AreaLine line{text ? text : "", {}};
        if ((size_t)i <= rows_.size()) {
            const Row& row = rows_[i - 1];
            if (!row.cells.empty() && row.hash == std::hash<std::string_view>{}(line.text))
                line.cells.assign(row.cells.begin(), row.cells.end());
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

void BrowserSink::flush() {
    if (!frozen_) return;
    frozen_ = false;
    if (timeout_) fl_remove_timeout(timeout_);
    timeout_ = 0;
    auto start = std::chrono::steady_clock::now();
    fl_unfreeze_form(browser_->form);
    // A drawing of 100 ms makes the next wait 400 ms; one of 5 ms leaves it at REDRAW_MS.
    interval_ = std::max<std::chrono::steady_clock::duration>(
        std::chrono::milliseconds(REDRAW_MS), 4 * (std::chrono::steady_clock::now() - start));
}

void BrowserSink::flush_if_due() {
    if (frozen_ &&
        std::chrono::steady_clock::now() - frozen_at_ >= interval_)
        flush();
}

void BrowserSink::flush_later(int, void* sink) {
    BrowserSink* self = static_cast<BrowserSink*>(sink);
    self->timeout_ = 0;  // the toolkit forgets a timeout once it has fired
    self->flush();
}
