// Text offered to other programs on the X selections: PRIMARY (the middle button)
// through the toolkit's own clipboard, which serves that selection only, and
// CLIPBOARD (Ctrl-V in other programs) through a small window of our own that
// answers the requests for it, as the toolkit hands every event of a window that
// is not one of its forms to the callback registered for that window.
#pragma once

#include <forms.h>

#include <string>

class Clipboard {
public:
    // Offers text on both selections until another program takes them; owner is the
    // object whose window holds PRIMARY. False when the server gave neither, or the
    // text is more than one request can carry.
    bool offer(FL_OBJECT* owner, std::string text);
    // The largest text offer accepts, in bytes.
    static long largest();

private:
    static int event(XEvent* event, void* self);
    void answer(const XSelectionRequestEvent& request);

    Window window_ = None;
    bool owned_ = false;
    std::string text_;
    Atom clipboard_ = None, targets_ = None, utf8_ = None, text_atom_ = None;
};
