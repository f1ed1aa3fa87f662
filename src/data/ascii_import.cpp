#include "data/ascii_import.h"

#include "app/workbench.h"

// The importer itself arrives with its window; until then a file named for import
// is opened and closed again, and nothing changes.
void ascii_import_columns(Workbench&, Host&, FILE* f, const char*) { fclose(f); }

void ascii_import_rows(Workbench&, Host& host, FILE* f, const char*) {
    fclose(f);
    host.state.leave_busy();
}
