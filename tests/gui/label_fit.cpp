#include "label_fit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A text the toolkit draws in a box stands this far inside it.
const int INSET_X = 5;
const int INSET_Y = 4;
// Closer than this to another object, side by side, a label reads as running into
// it; above and below, its ink may come within a pixel.
const int CLEARANCE = 3;
// A label this close to the window's edge is cut by it.
const int EDGE = 2;

const int HORIZONTAL = FL_ALIGN_LEFT | FL_ALIGN_RIGHT;
const int VERTICAL = FL_ALIGN_TOP | FL_ALIGN_BOTTOM;

// A text's advance width, the height of the lines the toolkit lays it in, and
// where its ink lies within them (a font's ascent makes room for accents that
// few labels have).
struct Extent {
    int w = 0, h = 0;
    int ink_top = 0, ink_bottom = 0;
};

// The label as drawn: the shortcut's underline mark is not a character, a label
// that names a symbol is a picture, "@@" is one "@".
std::string shown_text(const FL_OBJECT* obj) {
    const char* label = obj->label;
    if (!label || !*label) return "";
    if (label[0] == '@') {
        if (label[1] != '@') return "";
        label++;
    }
    std::string text = label;
    std::erase(text, fl_ul_magic_char[0]);
    return text;
}

Extent measure(const FL_OBJECT* obj, const std::string& text) {
    Extent e;
    int font_ascent = 0, font_descent = 0;
    int line_height = fl_get_char_height(obj->lstyle, obj->lsize, &font_ascent, &font_descent);
    int lines = 0, first_ascent = 0, last_descent = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const char* line = text.c_str() + start;
        int len = (int)(end - start);
        e.w = std::max(e.w, fl_get_string_width(obj->lstyle, obj->lsize, line, len));
        int ascent = 0, descent = 0;
        fl_get_string_height(obj->lstyle, obj->lsize, line, len, &ascent, &descent);
        if (lines == 0) first_ascent = ascent;
        last_descent = descent;
        lines++;
        start = end + 1;
    }
    e.h = lines * line_height;
    e.ink_top = font_ascent - first_ascent;
    e.ink_bottom = e.h - (font_descent - last_descent);
    return e;
}

// Where the toolkit puts a text of extent e aligned in the box x, y, w, h.
Rect in_box(int align, int x, int y, int w, int h, Extent e) {
    int ix = x + INSET_X, iw = w - 2 * INSET_X;
    int iy = y + INSET_Y, ih = h - 2 * INSET_Y;
    Rect r;
    r.w = e.w;
    r.h = e.h;
    switch (align & HORIZONTAL) {
        case FL_ALIGN_LEFT: r.x = ix; break;
        case FL_ALIGN_RIGHT: r.x = ix + iw - e.w; break;
        default: r.x = (int)(ix + 0.5 * (iw - e.w)); break;
    }
    switch (align & VERTICAL) {
        case FL_ALIGN_TOP: r.y = iy; break;
        case FL_ALIGN_BOTTOM: r.y = iy + ih - 1 - e.h; break;
        default: r.y = (int)(iy + 0.5 * ih - 0.5 * e.h); break;
    }
    // Up and down, only the ink counts.
    r.y += e.ink_top;
    r.h = e.ink_bottom - e.ink_top;
    return r;
}

// Where the toolkit puts a label that stands outside its object.
Rect beside(int align, int x, int y, int w, int h, Extent e) {
    bool above_or_below = align & VERTICAL;
    if (align & FL_ALIGN_LEFT) x += above_or_below ? -4 : 1;
    if (align & FL_ALIGN_RIGHT) x += above_or_below ? 4 : -1;
    if (align & FL_ALIGN_BOTTOM) y -= 2;
    if (align & FL_ALIGN_TOP) y += 2;
    int hor = align & HORIZONTAL, ver = align & VERTICAL;
    // The text is laid in the neighbouring box, against the object.
    if (ver == 0 && hor == FL_ALIGN_LEFT) return in_box(FL_ALIGN_RIGHT, x - w, y, w, h, e);
    if (ver == 0 && hor == FL_ALIGN_RIGHT) return in_box(FL_ALIGN_LEFT, x + w, y, w, h, e);
    if (ver == FL_ALIGN_TOP) return in_box(hor | FL_ALIGN_BOTTOM, x, y - h, w, h, e);
    if (ver == FL_ALIGN_BOTTOM) return in_box(hor | FL_ALIGN_TOP, x, y + h, w, h, e);
    return in_box(FL_ALIGN_CENTER, x, y, w, h, e);
}

bool inside_label(const FL_OBJECT* obj) {
    if (obj->objclass == FL_TEXT) return true;  // the toolkit keeps a text's label inside
    return (obj->align & FL_ALIGN_INSIDE) || (obj->align & ~FL_ALIGN_INSIDE) == FL_ALIGN_CENTER;
}

// The check square of a check button, drawn at its left.
Rect check_square(const FL_OBJECT* obj) {
    int side = (int)(0.6 * std::min(obj->w, obj->h));
    return Rect{(int)(obj->x + 4.5), obj->y + (obj->h - side) / 2, side, side};
}

// The light of a light button, drawn at its left.
Rect light(const FL_OBJECT* obj) {
    int bw = std::abs(obj->bw);
    if (obj->boxtype == FL_NO_BOX || obj->boxtype == FL_FLAT_BOX) bw = FL_BOUND_WIDTH;
    bw = std::max(bw, 3);
    int hh = std::max(obj->h - 3 * bw - 1, 12);
    int ww = std::min(std::max(hh / 2, 12), obj->w / 6);
    return Rect{(int)(obj->x + 1.5 * bw + 1), obj->y + obj->h / 2 - hh / 2, ww, hh};
}

bool boxed(const FL_OBJECT* obj) { return obj->boxtype != FL_NO_BOX; }

// Where an inside label must stay: a pixel clear of its box's bevel, inside a
// text's clip, or off the bevel a flat box (a menu's title) shows only while open.
Rect inside_room(const FL_OBJECT* obj) {
    int bw = std::abs(obj->bw);
    if (obj->objclass == FL_TEXT || obj->boxtype == FL_FLAT_BOX)
        return Rect{obj->x + bw, obj->y, obj->w - 2 * bw, obj->h};
    if (!boxed(obj)) return Rect{obj->x, obj->y, obj->w, obj->h};
    return Rect{obj->x + bw + 1, obj->y, obj->w - 2 * bw - 2, obj->h};
}

bool contains(const Rect& outer, const Rect& inner) {
    return inner.x >= outer.x && inner.right() <= outer.right() && inner.y >= outer.y &&
           inner.bottom() <= outer.bottom();
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.w > 0 && b.w > 0 && a.x < b.right() && b.x < a.right() && a.y < b.bottom() &&
           b.y < a.bottom();
}

Rect grown(const Rect& r, int dx, int dy) {
    return Rect{r.x - dx, r.y - dy, r.w + 2 * dx, r.h + 2 * dy};
}

// Boxes and frames lie under everything by design.
bool background(const FL_OBJECT* obj) {
    return obj->objclass == FL_BOX || obj->objclass == FL_FRAME || obj->objclass == FL_LABELFRAME;
}

// What of an object a user sees besides its label: its box, unless it has none
// (a check button shows its square, a text only its words) or lies under the rest.
std::vector<Rect> body(const FL_OBJECT* obj) {
    if (obj->objclass == FL_TEXT || background(obj)) return {};
    if (obj->objclass == FL_CHECKBUTTON && !boxed(obj)) return {check_square(obj)};
    if (!boxed(obj)) return {};
    return {Rect{obj->x, obj->y, obj->w, obj->h}};
}

std::string describe(const Rect& r) {
    char text[96];
    snprintf(text, sizeof text, "x %d..%d y %d..%d", r.x, r.right(), r.y, r.bottom());
    return text;
}

}  // namespace

Rect label_rect(FL_OBJECT* obj) {
    std::string text = shown_text(obj);
    if (text.empty() || !obj->visible) return Rect{};
    Extent e = measure(obj, text);
    if (!inside_label(obj))
        return beside(obj->align & ~FL_ALIGN_INSIDE, obj->x, obj->y, obj->w, obj->h, e);
    if (obj->objclass == FL_CHECKBUTTON) {
        Rect square = check_square(obj);
        int x = square.right() + 1;
        return in_box(FL_ALIGN_LEFT, x, obj->y, obj->w - square.w - 3, obj->h, e);
    }
    if (obj->objclass == FL_LIGHTBUTTON && (obj->align & ~FL_ALIGN_INSIDE) == FL_ALIGN_CENTER) {
        Rect l = light(obj);
        return in_box(FL_ALIGN_LEFT, l.right() + 1, obj->y, obj->w - l.w - 3, obj->h, e);
    }
    return in_box(obj->align & ~FL_ALIGN_INSIDE, obj->x, obj->y, obj->w, obj->h, e);
}

std::vector<std::string> label_problems(FL_FORM* form, const std::string& form_name) {
    std::vector<FL_OBJECT*> objects;
    for (FL_OBJECT* obj = form->first; obj; obj = obj->next)
        if (obj->visible && !obj->parent && obj->objclass != FL_BEGIN_GROUP &&
            obj->objclass != FL_END_GROUP)
            objects.push_back(obj);

    std::vector<std::string> problems;
    Rect window{EDGE, EDGE, form->w - 2 * EDGE, form->h - 2 * EDGE};
    for (FL_OBJECT* obj : objects) {
        Rect text = label_rect(obj);
        if (text.w == 0) continue;
        std::string where = form_name + ": \"" + shown_text(obj) + "\" (size " +
                            std::to_string(obj->lsize) + ", text " + describe(text) + ")";
        if (inside_label(obj) && !contains(inside_room(obj), text))
            problems.push_back(where + " is cut by its own box " + describe(inside_room(obj)));
        if (!contains(window, text))
            problems.push_back(where + " is cut by the window's edge " + describe(window));
        for (FL_OBJECT* other : objects) {
            if (other == obj) continue;
            std::vector<Rect> seen = body(other);
            seen.push_back(label_rect(other));
            for (const Rect& r : seen)
                if (overlaps(grown(text, CLEARANCE, 1), r)) {
                    std::string name = shown_text(other);
                    problems.push_back(where + " runs into " +
                                       (name.empty() ? "an object" : "\"" + name + "\"") + " at " +
                                       describe(r));
                    break;
                }
        }
    }
    return problems;
}
