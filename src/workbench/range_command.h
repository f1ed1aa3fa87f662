// What every command over a range of observations does first: hold the busy state
// (or adopt the one its window entered), open its Recording, hold From and To
// within the counters' bounds (as a window's counters hold them, so a script gets
// the same) and remember them for the next window. A From after To is left for
// the command to refuse, at the point and in the words of its own checks
// (refuse_reversed).
#pragma once

#include <optional>

#include "core/busy_scope.h"
#include "core/host.h"
#include "core/recorder.h"
#include "workbench/workbench.h"

enum RangeBusy { RANGE_NOT_BUSY, RANGE_ADOPTS_BUSY };

class RangeCommand {
public:
    // The line is set later by the command (record.set), or never.
    RangeCommand(Workbench& wb, Host& host, int from, int to, RangeBusy busy)
        : host_(host), record(wb) {
        if (busy == RANGE_ADOPTS_BUSY) busy_.emplace(host.state, ADOPT_BUSY);
        this->from = within_counters(wb.data, from);
        this->to = within_counters(wb.data, to);
        wb.range.from = this->from;
        wb.range.to = this->to;
    }
    template <class Request>
    RangeCommand(Workbench& wb, Host& host, const char* command, const Request& given,
                 RangeBusy busy)
        : RangeCommand(wb, host, given.from, given.to, busy) {
        record.set(command, given);
    }

    // True, after the alert, when From is after To.
    bool refuse_reversed(const char* alert) {
        if (from <= to) return false;
        host_.dialogs.alert(alert, "", "");
        return true;
    }

private:
    Host& host_;
    std::optional<BusyScope> busy_;  // ends after the record, as the command's last step

public:
    Recording record;
    int from = 1, to = 0;  // held within the counters
};
