/*
 * Keeps one unowned application pointer; app dereferences it unchecked, so set_app must come
 * first.
 */
#include "ui/app_context.h"

namespace {

AppContext* the_app = nullptr;

}  // namespace

AppContext& app() { return *the_app; }

AppContext* current_app() { return the_app; }

void set_app(AppContext* a) { the_app = a; }
