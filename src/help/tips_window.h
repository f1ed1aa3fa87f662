// Balloon tips over widgets: when the pointer rests on an object for half a second a
// light-yellow balloon with the object's tip opens just below it; leaving the object
// or pressing a mouse button on it removes it. The module hooks each object through
// the toolkit's object pre-handler, so the objects behave exactly as without it.
#pragma once

#include <forms.h>

// What each operation returns. The program ignores the codes; they say why nothing
// happened.
enum TipCode {
    TIP_DONE = 0,
    TIP_NOT_STARTED = 1,
    TIP_ALREADY_STARTED = 2,
    TIP_ALREADY_OFF = 3,
    TIP_ALREADY_ON = 4,
    TIP_ALREADY_ATTACHED = 5,  // the first text stays
    TIP_NO_MEMORY = 9,
    TIP_MISSING = 10,  // no object or no text
    TIP_NO_FORM = 11,  // the object is in no form
};

// Seconds the pointer must rest on an object before its balloon shows.
constexpr double TIP_DELAY = 0.5;
// The balloon's colour index: light yellow, mapped by tips_start.
constexpr int TIP_COLOUR = FL_FREE_COL16;

struct TipNode;

// One set of tips. The program has one (tips()); the event hook serves that one, so
// another set only answers the operations' codes.
class TipModule {
public:
    TipModule() = default;
    ~TipModule();
    TipModule(const TipModule&) = delete;
    TipModule& operator=(const TipModule&) = delete;

    int start();
    int attach(FL_OBJECT* object, const char* text);
    int off();
    int on();

    // The node of an object, none when it has no tip.
    TipNode* find(FL_OBJECT* object) const;
    // What a leave event does, for every node: no balloon and no timer remain.
    void hide_all();
    // Frees an object's node with its balloon and timer.
    void remove(FL_OBJECT* object);

    void event(FL_OBJECT* object, int event);
    void timer_expired(FL_OBJECT* object);

    // How long the pointer must rest; balloons already pending keep their timer.
    void set_delay(double seconds) { delay_ = seconds; }
    double delay() const { return delay_; }
    bool switched_off() const { return suppressed_; }
    // Every pending balloon shows now, as when its rest has lasted the delay: the
    // tests let the delay pass without waiting for it.
    void expire_pending();

private:
    double delay_ = TIP_DELAY;
    bool initialised_ = false;
    bool suppressed_ = false;
    TipNode* list_ = nullptr;  // newest first
};

TipModule& tips();

// The program's four operations on tips().
int tips_start();
int attach_tip(FL_OBJECT* object, const char* text);
int tips_off();
int tips_on();

// What tips() holds for an object: its text (null when it has none), whether its
// balloon is waiting for the timer or on screen, and the balloon's form while it
// exists.
enum TipState { TIP_IDLE, TIP_PENDING, TIP_SHOWN };
const char* tip_text(FL_OBJECT* object);
TipState tip_state(FL_OBJECT* object);
FL_FORM* tip_balloon(FL_OBJECT* object);
