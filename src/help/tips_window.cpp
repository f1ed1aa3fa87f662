#include "help/tips_window.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The window a balloon is drawn in, made for each showing and freed afterwards, so
// that a window moved since the last showing is always honoured.
struct Balloon {
    FL_FORM* form = nullptr;
    FL_OBJECT* text = nullptr;
};

struct TipNode {
    FL_OBJECT* object = nullptr;
    FL_FORM* form = nullptr;  // the object's form when the tip was attached
    char* text = nullptr;
    FL_FORM* timer_form = nullptr;  // while a balloon waits for the delay
    FL_OBJECT* timer = nullptr;
    Balloon* balloon = nullptr;  // from entering the object until leaving it
    bool active = true;
    bool shown = false;
    TipNode* prev = nullptr;
    TipNode* next = nullptr;
};

namespace {

// The balloon is this much larger than its text, and keeps this far from its object.
const int BALLOON_MARGIN_W = 10, BALLOON_MARGIN_H = 8, BALLOON_GAP = 5;

// The balloons and timers go without a window manager's frame.
const int TIP_BORDER = FL_NOBORDER;

int tip_event(FL_OBJECT* object, int event, FL_Coord, FL_Coord, int, void*) {
    // Pointer motion and drawing come here too: only these four concern a tip.
    if (event == FL_ENTER || event == FL_LEAVE || event == FL_PUSH || event == FL_FREEMEM)
        tips().event(object, event);
    return 0;
}

void tip_timer_expired(FL_OBJECT* timer, long) {
    tips().timer_expired(static_cast<FL_OBJECT*>(timer->u_vdata));
}

// A timer form cannot be freed from inside its own timer's callback: it goes once
// the toolkit has finished with that callback.
void free_spent_timer(int, void* form) { fl_free_form(static_cast<FL_FORM*>(form)); }

void hide_if_visible(FL_FORM* form) {
    if (form->visible == FL_VISIBLE) fl_hide_form(form);
}

Balloon* make_balloon(const char* text) {
    Balloon* b = new (std::nothrow) Balloon;
    if (!b) return nullptr;
    b->form = fl_bgn_form(FL_NO_BOX, 40, 20);
    FL_OBJECT* back = fl_add_box(FL_BORDER_BOX, 0, 0, 40, 20, "");
    fl_set_object_color(back, FL_WHEAT, FL_BLACK);
    b->text = fl_add_text(FL_NORMAL_TEXT, 0, 0, 40, 20, "");
    fl_set_object_boxtype(b->text, FL_BORDER_BOX);
    fl_set_object_lsize(b->text, 12);
    fl_set_object_lalign(b->text, FL_ALIGN_CENTER);
    fl_end_form();
    fl_set_object_label(b->text, text);
    fl_set_object_color(b->text, TIP_COLOUR, TIP_COLOUR);
    return b;
}

// Where the balloon of object goes: below it, or above it when it would leave the
// bottom of the screen, and moved sideways to stay on screen.
void place_balloon(const Balloon& b, FL_OBJECT* object, const char* text, int* x, int* y, int* w,
                   int* h) {
    FL_Coord sw, sh;
    fl_get_winsize(fl_root, &sw, &sh);
    int tw, th;
    fl_get_string_dimension(b.text->lstyle, b.text->lsize, text, (int)strlen(text), &tw, &th);
    *w = tw + BALLOON_MARGIN_W;
    *h = th + BALLOON_MARGIN_H;
    const FL_FORM* f = object->form;
    *x = (int)(f->x + object->x + object->w / 2);
    *y = (int)(f->y + object->y + object->h) + BALLOON_GAP;
    if (*y + *h > sh) *y = (int)(f->y + object->y) - *h - BALLOON_GAP;
    if (*x < 0) *x = 0;
    if (*x + *w > sw) *x = (int)sw - *w;
}

// Leaving the object or pressing on it: whatever balloon or timer it has goes.
void cancel(TipNode& n) {
    if (n.balloon) {
        if (n.shown) hide_if_visible(n.balloon->form);
        fl_free_form(n.balloon->form);
        delete n.balloon;
        n.balloon = nullptr;
        n.shown = false;
    }
    if (n.timer_form) {
        hide_if_visible(n.timer_form);
        fl_free_form(n.timer_form);
        n.timer_form = nullptr;
        n.timer = nullptr;
    }
}

// Entering the object: the balloon is made and placed now, and shown by the timer.
void pend(TipNode& n, double delay) {
    Balloon* b = make_balloon(n.text);
    if (!b) return;
    n.balloon = b;
    int x, y, w, h;
    place_balloon(*b, n.object, n.text, &x, &y, &w, &h);
    fl_set_form_geometry(b->form, x, y, w, h);

    n.timer_form = fl_bgn_form(FL_NO_BOX, w, h);
    n.timer = fl_add_timer(FL_HIDDEN_TIMER, 0, 0, w, h, "");
    n.timer->u_vdata = n.object;
    fl_set_object_callback(n.timer, tip_timer_expired, 0);
    fl_end_form();
    fl_set_form_geometry(n.timer_form, x, y, w, h);
    fl_show_form(n.timer_form, FL_PLACE_GEOMETRY, TIP_BORDER, "");
    fl_set_timer(n.timer, delay);
}

}  // namespace

TipModule::~TipModule() {
    while (list_) {
        FL_OBJECT* object = list_->object;
        fl_set_object_prehandler(object, nullptr);
        remove(object);
    }
}

int TipModule::start() {
    if (initialised_) return TIP_ALREADY_STARTED;
    initialised_ = true;
    fl_mapcolor(TIP_COLOUR, 255, 255, 204);
    return TIP_DONE;
}

int TipModule::attach(FL_OBJECT* object, const char* text) {
    if (!initialised_) return TIP_NOT_STARTED;
    if (!object || !text) return TIP_MISSING;
    if (!object->form) return TIP_NO_FORM;
    if (find(object)) return TIP_ALREADY_ATTACHED;
    TipNode* n = new (std::nothrow) TipNode;
    char* copy = strdup(text);
    if (!n || !copy) {
        delete n;
        free(copy);
        return TIP_NO_MEMORY;
    }
    n->object = object;
    n->form = object->form;
    n->text = copy;
    n->next = list_;
    if (list_) list_->prev = n;
    list_ = n;
    fl_set_object_prehandler(object, tip_event);
    return TIP_DONE;
}

int TipModule::off() {
    if (!initialised_) return TIP_NOT_STARTED;
    if (suppressed_) return TIP_ALREADY_OFF;
    hide_all();
    suppressed_ = true;
    return TIP_DONE;
}

int TipModule::on() {
    if (!initialised_) return TIP_NOT_STARTED;
    if (!suppressed_) return TIP_ALREADY_ON;
    suppressed_ = false;
    return TIP_DONE;
}

TipNode* TipModule::find(FL_OBJECT* object) const {
    for (TipNode* n = list_; n; n = n->next)
        if (n->object == object) return n;
    return nullptr;
}

void TipModule::hide_all() {
    for (TipNode* n = list_; n; n = n->next) cancel(*n);
}

void TipModule::remove(FL_OBJECT* object) {
    TipNode* n = find(object);
    if (!n) return;
    cancel(*n);
    free(n->text);
    if (n->prev) n->prev->next = n->next;
    if (n->next) n->next->prev = n->prev;
    if (list_ == n) list_ = n->next;
    delete n;
}

void TipModule::event(FL_OBJECT* object, int event) {
    if (!initialised_) return;
    // An object being freed loses its node even while the tips are off.
    if (event == FL_FREEMEM) {
        remove(object);
        return;
    }
    if (suppressed_) return;
    TipNode* n = find(object);
    if (!n || !n->active) return;
    if (event == FL_ENTER) {
        if (!n->balloon && !n->timer_form) pend(*n, delay_);
    } else if (event == FL_PUSH || event == FL_LEAVE) {
        cancel(*n);
    }
}

void TipModule::timer_expired(FL_OBJECT* object) {
    TipNode* n = find(object);
    if (!n || !n->timer_form) return;
    FL_FORM* spent = n->timer_form;
    hide_if_visible(spent);
    n->timer_form = nullptr;
    n->timer = nullptr;
    fl_add_timeout(0, free_spent_timer, spent);
    // A window closed while its balloon was pending leaves no balloon behind.
    if (!n->balloon || !object->form || object->form->visible != FL_VISIBLE) {
        cancel(*n);
        return;
    }
    fl_show_form(n->balloon->form, FL_PLACE_GEOMETRY, TIP_BORDER, "");
    n->shown = true;
}

void TipModule::expire_pending() {
    for (TipNode* n = list_; n; n = n->next)
        if (n->timer_form) timer_expired(n->object);
}

TipModule& tips() {
    // Never destroyed: the toolkit is gone by the time static objects are.
    static TipModule* module = new TipModule;
    return *module;
}

int tips_start() { return tips().start(); }
int attach_tip(FL_OBJECT* object, const char* text) { return tips().attach(object, text); }
int tips_off() { return tips().off(); }
int tips_on() { return tips().on(); }

const char* tip_text(FL_OBJECT* object) {
    const TipNode* n = tips().find(object);
    return n ? n->text : nullptr;
}

TipState tip_state(FL_OBJECT* object) {
    const TipNode* n = tips().find(object);
    if (!n || !n->balloon) return TIP_IDLE;
    return n->shown ? TIP_SHOWN : TIP_PENDING;
}

FL_FORM* tip_balloon(FL_OBJECT* object) {
    const TipNode* n = tips().find(object);
    return n && n->balloon ? n->balloon->form : nullptr;
}
