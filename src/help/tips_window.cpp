#include "help/tips_window.h"

// The toolkit's own tooltips serve until the program draws its own balloons.
void attach_tip(FL_OBJECT* obj, const char* text) { fl_set_object_helper(obj, text); }
