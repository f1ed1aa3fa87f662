// The Test menu's windows and the Crosstab window: each stays open for repeated runs, and only its
// own Done button closes it.
#pragma once

#include <forms.h>

struct AppContext;

struct TestWindow {
    FL_FORM* form = nullptr;
    FL_OBJECT* first = nullptr;
    FL_OBJECT* second = nullptr;  // none in the Durbin-Watson window
    FL_OBJECT* from = nullptr;
    FL_OBJECT* to = nullptr;
    FL_OBJECT* null_p = nullptr;  // the sign test's only
    FL_OBJECT* exact = nullptr;   // the crosstab's only
    FL_OBJECT* percent = nullptr; // the crosstab's only
    FL_OBJECT* group = nullptr;   // the means test's "By group" only
    FL_OBJECT* go = nullptr;
    FL_OBJECT* done = nullptr;
};

enum TestKind {
    TEST_SIGN,
    TEST_MEANS,
    TEST_DURBIN_WATSON,
    TEST_PAIRED_T,
    TEST_SIGNED_RANK,
    TEST_RANK_SUM,
    TEST_KRUSKAL,
    TEST_CROSSTAB,
    TEST_KINDS
};

TestWindow& test_window(TestKind kind);
void create_test_windows();
void open_test_window(AppContext& a, TestKind kind);
