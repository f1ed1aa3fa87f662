// Where the toolkit draws an object's label, measured with its own string width
// for the label's font and size, and what may stand in the way of it.
#pragma once

#include <forms.h>

#include <string>
#include <vector>

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
};

// Empty (w == 0) when the object shows no text label.
Rect label_rect(FL_OBJECT* obj);

// Every label of the form that is cut by its own box, by the window's edge, or
// runs into another object; one line each, naming the form, the label and why.
std::vector<std::string> label_problems(FL_FORM* form, const std::string& form_name);
