/*
 * Offers one string on both X selections and answers the CLIPBOARD requests itself. The first
 * offer creates a window that is never mapped; each offer stores the text and claims the
 * selection. The toolkit then passes that window's events to event, which drops the text when
 * ownership is lost and has answer write it to the requestor's property. The object's address is
 * registered as callback data, so it must stay alive and in place while events can arrive.
 */
#include "ui/clipboard.h"

#include <X11/Xatom.h>

#include <algorithm>

long Clipboard::largest() {
    Display* d = fl_get_display();
    // A property goes in one request; the request's own header takes a little.
    long words = std::max(XExtendedMaxRequestSize(d), XMaxRequestSize(d));
    // Xlib gives request sizes in units of 4 bytes, and an extended size of 0 where the server has
    // none. With 65535 units the limit is 65535 * 4 - 1024 = 261116 bytes.
    return words * 4 - 1024;
}

bool Clipboard::offer(FL_OBJECT* owner, std::string text) {
    Display* d = fl_get_display();
    if ((long)text.size() > largest()) return false;
    if (window_ == None) {
        window_ = XCreateSimpleWindow(d, fl_root, 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = XInternAtom(d, "CLIPBOARD", False);
        targets_ = XInternAtom(d, "TARGETS", False);
        utf8_ = XInternAtom(d, "UTF8_STRING", False);
        text_atom_ = XInternAtom(d, "TEXT", False);
        fl_add_event_callback(window_, 0, event, this);
    }
    text_ = std::move(text);
    XSetSelectionOwner(d, clipboard_, window_, CurrentTime);
    // XSetSelectionOwner returns no success or failure, so the server is asked who owns the
    // selection now.
    owned_ = XGetSelectionOwner(d, clipboard_) == window_;
    bool primary = fl_stuff_clipboard(owner, 0, text_.data(), (long)text_.size(), nullptr) > 0;
    return owned_ || primary;
}

int Clipboard::event(XEvent* event, void* self) {
    Clipboard& c = *static_cast<Clipboard*>(self);
    if (event->type == SelectionClear && event->xselectionclear.selection == c.clipboard_) {
        c.owned_ = false;
        c.text_.clear();
    } else if (event->type == SelectionRequest) {
        c.answer(event->xselectionrequest);
    }
    return 0;
}

void Clipboard::answer(const XSelectionRequestEvent& request) {
    Display* d = request.display;
    XSelectionEvent reply = {};
    reply.type = SelectionNotify;
    reply.display = d;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;  // refused unless a form below is served
    // A client from before the conventions names no property: the target is used.
    Atom property = request.property != None ? request.property : request.target;
    if (owned_ && request.selection == clipboard_) {
        if (request.target == targets_) {
            // For format 32 Xlib expects an array of longs, which Atom matches even where a long
            // has 64 bits.
            Atom targets[] = {targets_, utf8_, XA_STRING, text_atom_};
            XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 4);
            reply.property = property;
        } else if (request.target == utf8_ || request.target == XA_STRING ||
                   request.target == text_atom_) {
            // TEXT leaves the encoding to the owner, so the reply must name an actual type.
            Atom type = request.target == text_atom_ ? XA_STRING : request.target;
            XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(text_.data()),
                            (int)text_.size());
            reply.property = property;
        }
    }
    // Refusals are sent too, with property None, so the requestor is not left waiting.
    XSendEvent(d, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(d);
}
