// The seams of app/host.h over the XForms toolkit.
#pragma once

#include <forms.h>

#include "core/host.h"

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

class BrowserSink : public LineSink {
public:
    void set_browser(FL_OBJECT* browser) { browser_ = browser; }
    void add_line(const char* text) override;
    void clear() override;

private:
    FL_OBJECT* browser_ = nullptr;
};
