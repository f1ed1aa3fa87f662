#include "form_registry.h"

#include <dlfcn.h>

namespace {

bool recording = false;
std::vector<FL_FORM*> forms;
std::vector<std::pair<FL_Coord, FL_Coord>> sizes;

}  // namespace

void start_recording_forms() { recording = true; }
void stop_recording_forms() { recording = false; }
const std::vector<FL_FORM*>& program_forms() { return forms; }

void restore_created_sizes() {
    for (size_t i = 0; i < forms.size(); i++)
        if (forms[i]->w != sizes[i].first || forms[i]->h != sizes[i].second)
            fl_set_form_size(forms[i], sizes[i].first, sizes[i].second);
}

// The toolkit keeps its list of forms to itself: this definition stands in front
// of the library's (the executable's symbol wins) and hands every call on to it.
extern "C" FL_FORM* fl_bgn_form(int type, FL_Coord w, FL_Coord h) {
    using Begin = FL_FORM* (*)(int, FL_Coord, FL_Coord);
    static Begin real = (Begin)dlsym(RTLD_NEXT, "fl_bgn_form");
    FL_FORM* form = real(type, w, h);
    if (recording) {
        forms.push_back(form);
        sizes.emplace_back(w, h);
    }
    return form;
}
