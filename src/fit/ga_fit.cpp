#include "fit/ga_fit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include "core/busy_scope.h"
#include "core/parallel.h"
#include "data/fitted_values.h"
#include "core/recorder.h"
#include "workbench/workbench.h"

namespace {

// Limits of the window's counters; only a hand-edited preferences file gets past
// them, and the fit divides by some of these and sizes the pool by others.
int at_least(int v, int lo) { return std::max(v, lo); }
int within(int Preferences::*field, const Preferences& p) {
    PreferenceLimits l = preference_limits(field);
    return std::clamp(p.*field, (int)l.lo, (int)l.hi);
}

int pool_size(const Preferences& p) { return within(&Preferences::ga_poolsize, p); }
int segment_bits(const Preferences& p) { return within(&Preferences::ga_bitsize, p); }

// An error that is not a number (infinite terms of both signs) is worse than any
// other, so such a string is never the best while another is, and is swapped out
// first. For numbers these are the first smallest and the first largest.
bool better(double a, double b) { return !std::isnan(a) && (std::isnan(b) || a < b); }
bool worse(double a, double b) { return !std::isnan(b) && (std::isnan(a) || a > b); }

int best_string(const std::vector<double>& errors) {
    int best = 0;
    for (int i = 1; i < (int)errors.size(); i++)
        if (better(errors[i], errors[best])) best = i;
    return best;
}

int worst_string(const std::vector<double>& errors) {
    int worst = 0;
    for (int i = 1; i < (int)errors.size(); i++)
        if (worse(errors[i], errors[worst])) worst = i;
    return worst;
}

double row_square(const GaRows& rows, const GaModel& model, int r) {
    float prediction = ga_prediction(model, &rows.x[(size_t)r * rows.n], rows.n);
    double d = (double)prediction - (double)rows.y[r];
    return d * d;
}

// A spin-wait's pause: lets the other hardware thread of the core run.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until ready() holds: spinning first, since the waits here are a few
// microseconds when every thread runs, then yielding, for a thread that was
// preempted on a loaded machine.
template <class Ready>
void spin_until(const Ready& ready) {
    for (int spins = 0; !ready(); spins++) {
        if (spins < 4096)
            relax();
        else
            std::this_thread::yield();
    }
}

// The threads of a whole fit. A batch of the pool per cycle costs the wake-up of
// every worker at its start and the caller's wake-up at its end, which together
// come to a large part of a cycle at 10^4 observations; so the workers stay with
// the fit from its first cycle to its last, in one batch of the pool. The
// caller's thread leads: it runs the cycles' serial part (and polls and draws on
// the toolkit's thread) and hands each cycle's jobs out by batch(); between
// cycles the workers spin briefly and then sleep.
//
// The lead never waits for a worker to arrive: it takes the jobs itself, so a
// cycle ends whichever workers are at hand (none, when the pool runs the batch
// on one thread). A worker waits for the lead only a moment before it leaves,
// and should the pool hand every job to workers, the caller leads alone after
// the pool's batch: no order in which the pool runs the jobs can hang the fit.
class Crew {
public:
    explicit Crew(int threads) : threads_(threads) {}

    // Calls lead() on this thread, with up to threads - 1 workers at hand for its
    // batches, and returns when it has returned and every worker has left.
    void run(const std::function<void()>& lead) {
        if (threads_ <= 1) {
            lead();
            return;
        }
        const std::thread::id caller = std::this_thread::get_id();
        std::exception_ptr failure;
        parallel_for(threads_, [&](int) {
            if (std::this_thread::get_id() == caller && !leading_.exchange(true)) {
                // A job must not throw: what the lead throws (no memory) is
                // thrown again once the pool's batch is over.
                try {
                    lead();
                } catch (...) {
                    failure = std::current_exception();
                }
                finished_.store(true);
                epoch_.fetch_add(1);
                epoch_.notify_all();
            } else {
                help();
            }
        }, threads_);
        if (failure) std::rethrow_exception(failure);
        if (!leading_.exchange(true)) lead();
    }

    // From a job of batch(): what it threw, for batch() to throw on the lead's
    // thread once every job has ended.
    void fail(std::exception_ptr e) {
        std::lock_guard<std::mutex> lock(failure_mutex_);
        if (!job_failure_) job_failure_ = e;
    }

    // From lead(): calls job(j) for every j below jobs on this thread and the
    // workers at hand, and returns when every call has ended.
    void batch(int jobs, const std::function<void(int)>& job) {
        if (jobs <= 0) return;
        if (threads_ <= 1) {
            for (int j = 0; j < jobs; j++) job(j);
            return;
        }
        job_ = &job;
        done_.store(0, std::memory_order_relaxed);
        // The count travels with the tickets, so a worker that takes one after
        // this store, meaning the last batch's, is handed a ticket of this one.
        tickets_.store((uint64_t)jobs << 32, std::memory_order_release);
        epoch_.fetch_add(1);
        if (sleepers_.load() > 0) epoch_.notify_all();
        take();
        // The last jobs end within a chunk's time unless their threads were
        // preempted: spin, then sleep until the last of them wakes this thread.
        auto since = std::chrono::steady_clock::now();
        for (int spins = 0, done; (done = done_.load(std::memory_order_acquire)) != jobs; spins++) {
            if (spins % 64 == 63 && std::chrono::steady_clock::now() - since > SPIN_TIME) {
                lead_sleeping_.store(true);
                done_.wait(done);
                lead_sleeping_.store(false);
            } else {
                relax();
            }
        }
        if (job_failure_) std::rethrow_exception(std::exchange(job_failure_, nullptr));
    }

private:
    static constexpr auto SPIN_TIME = std::chrono::microseconds(50);
    static constexpr auto LEAD_WAIT = std::chrono::milliseconds(5);

    void take() {
        for (;;) {
            uint64_t ticket = tickets_.fetch_add(1, std::memory_order_acq_rel);
            uint32_t j = (uint32_t)ticket, jobs = (uint32_t)(ticket >> 32);
            if (j >= jobs) return;
            (*job_)((int)j);
            if (done_.fetch_add(1) == (int)jobs - 1 && lead_sleeping_.load()) done_.notify_one();
        }
    }

    void help() {
        // The lead starts at once on the caller's thread, unless the pool gave
        // that thread no job: then there is none to wait for.
        auto arrived = std::chrono::steady_clock::now();
        for (int spins = 0; !leading_.load(); spins++) {
            if (spins % 64 == 63 && std::chrono::steady_clock::now() - arrived > LEAD_WAIT) return;
            relax();
        }
        unsigned seen = epoch_.load();
        for (;;) {
            if (finished_.load()) return;
            take();
            // The lead's serial part is short: spin through it, and sleep only
            // when it lasts (the windows' drawing, a paused machine).
            unsigned now;
            auto since = std::chrono::steady_clock::now();
            for (int spins = 0; (now = epoch_.load()) == seen; spins++) {
                if (spins % 64 == 63 && std::chrono::steady_clock::now() - since > SPIN_TIME) {
                    sleepers_.fetch_add(1);
                    epoch_.wait(seen);
                    sleepers_.fetch_sub(1);
                } else {
                    relax();
                }
            }
            seen = now;
        }
    }

    const int threads_;
    const std::function<void(int)>* job_ = nullptr;
    std::atomic<uint64_t> tickets_{0};  // the batch's job count << 32 | the next job
    std::atomic<int> done_{0};
    std::atomic<unsigned> epoch_{0};  // moves at every batch and at the end
    std::atomic<int> sleepers_{0};  // workers asleep until the next batch
    std::atomic<bool> lead_sleeping_{false};
    std::atomic<bool> leading_{false};
    std::atomic<bool> finished_{false};
    std::mutex failure_mutex_;
    std::exception_ptr job_failure_;
};

// The strings' errors, on every thread of the crew when it has more than one.
// Each error is still one sum in row order, so it does not depend on the number
// of threads: a string's rows are cut into chunks, one job each, whose squared
// differences go to a slot of a ring; whichever thread readies the chunk next in
// a string's order adds it and every readied chunk after it to the string's sum
// and frees their slots. The chunks are handed out in order, so a string's sum
// follows its jobs closely, its squares are still in the cache when they are
// added, and the ring's size does not grow with the rows; the cycle's last job is
// one chunk, and its sum one chunk's worth.
class Evaluator {
public:
    Evaluator(const GaRows& rows, int pool, int threads) : rows_(rows) {
        models_.resize(pool);
        if (threads > 1 && rows.count > CHUNK) {
            // Room for a usual cycle's chunks at 10^4 rows (some 40 strings of 20
            // chunks), so that a thread preempted in a chunk holds up no other
            // before the cycle ends; 256 KB a thread, at most 16 MB, whatever the
            // rows. Past that a job waits for its slot, which changes no sum.
            const int64_t chunks = (rows.count + CHUNK - 1) / CHUNK;
            slots_ = (int)std::min<int64_t>({(int64_t)pool * chunks,
                                             (int64_t)RING_PER_THREAD * threads, MAX_SLOTS});
            squares_.reset(new (std::nothrow) Chunk[slots_]);
            slot_state_.reset(new (std::nothrow) SlotState[slots_]);
            progress_.reset(new (std::nothrow) Progress[pool]);
            if (squares_ && slot_state_ && progress_) {
                threads_ = threads;
                // As if the tickets before the first had used and freed them.
                for (int s = 0; s < slots_; s++) slot_state_[s].freed.store(s - slots_);
            }
        }
    }

    int threads() const { return threads_; }

    // Also calls alongside(), when given, once: on the caller's thread after the
    // errors when there is one thread, otherwise as the first job beside theirs.
    // The preferences are read by the jobs, so nothing may change them while a
    // batch runs: the window's counters do so between cycles, in the lead's poll.
    void evaluate(Crew& crew, const unsigned char* bits, int length, const GaShape& shape,
                  const Preferences& p, std::vector<double>& errors, std::vector<char>& changed,
                  const std::function<void()>& alongside) {
        strings_.clear();
        for (int i = 0; i < (int)changed.size(); i++)
            if (changed[i]) {
                strings_.push_back(i);
                changed[i] = 0;
            }
        if (threads_ == 1 || strings_.empty()) {
            for (int i : strings_) {
                models_[i] = decode_ga_string(bits + (size_t)i * length, shape, p);
                errors[i] = ga_error(rows_, models_[i]);
            }
            if (alongside) alongside();
            return;
        }
        const int chunks = (rows_.count + CHUNK - 1) / CHUNK;
        for (int k = 0; k < (int)strings_.size(); k++) {
            Progress& pr = progress_[k];
            pr.decoded.store(0, std::memory_order_relaxed);
            pr.adding.store(false, std::memory_order_relaxed);
            pr.next = 0;
            pr.sum = 0;
        }
        const int first_job = alongside ? 1 : 0;
        const int64_t base = next_ticket_;
        next_ticket_ += (int64_t)strings_.size() * chunks;
        crew.batch(first_job + (int)strings_.size() * chunks, [&](int job) {
            if (job < first_job) {
                try {
                    alongside();
                } catch (...) {
                    crew.fail(std::current_exception());
                }
                return;
            }
            job -= first_job;
            const int k = job / chunks, chunk = job % chunks;
            const int64_t ticket = base + job;
            Progress& pr = progress_[k];
            // The first of a string's jobs decodes it; the others wait the moment
            // that takes.
            int decoded = 0;
            if (pr.decoded.compare_exchange_strong(decoded, 1, std::memory_order_acq_rel)) {
                // Out of memory, the string's chunks still go through, computing
                // nothing, so that no job waits for them; the batch throws at its
                // end.
                decoded = DECODED;
                try {
                    models_[k] = decode_ga_string(bits + (size_t)strings_[k] * length, shape, p);
                } catch (...) {
                    crew.fail(std::current_exception());
                    decoded = NOT_DECODED;
                }
                pr.decoded.store(decoded, std::memory_order_release);
            } else if (decoded == 1) {
                spin_until([&] {
                    return (decoded = pr.decoded.load(std::memory_order_acquire)) > 1;
                });
            }
            SlotState& slot = slot_state_[ticket % slots_];
            // Free unless a string's sum is far behind: the ticket a ring earlier.
            spin_until([&] {
                return slot.freed.load(std::memory_order_acquire) >= ticket - slots_;
            });
            double* square = squares_[ticket % slots_].value;
            const int first = chunk * CHUNK, end = std::min(first + CHUNK, rows_.count);
            if (decoded == DECODED)
                for (int r = first; r < end; r++)
                    square[r - first] = row_square(rows_, models_[k], r);
            slot.ready.store(ticket);
            add_readied(k, base + (int64_t)k * chunks, chunks, errors);
        });
    }

private:
    static constexpr int CHUNK = 512;
    static constexpr int RING_PER_THREAD = 64;
    static constexpr int MAX_SLOTS = 4096;
    static constexpr int DECODED = 2, NOT_DECODED = 3;

    struct alignas(64) Chunk {
        double value[CHUNK];
    };
    struct alignas(64) SlotState {
        std::atomic<int64_t> ready{-1};  // the ticket whose squares it holds
        std::atomic<int64_t> freed{0};   // the last ticket added from it
    };
    struct alignas(64) Progress {  // of the cycle's k-th string
        std::atomic<int> decoded{0};   // 0, 1 while one job decodes, then one of:
        std::atomic<bool> adding{false};
        int next = 0;  // its first chunk not yet added
        double sum = 0;
    };

    // Adds string k's readied chunks, from its next, in order. One thread adds at
    // a time; a thread that finds another adding leaves its chunk to it, and the
    // adder looks once more after it stops, so no readied chunk is left behind.
    void add_readied(int k, int64_t first_ticket, int chunks, std::vector<double>& errors) {
        Progress& pr = progress_[k];
        for (;;) {
            if (pr.adding.exchange(true)) return;
            for (; pr.next < chunks; pr.next++) {
                const int64_t ticket = first_ticket + pr.next;
                SlotState& slot = slot_state_[ticket % slots_];
                if (slot.ready.load() != ticket) break;
                const double* square = squares_[ticket % slots_].value;
                const int rows = std::min(CHUNK, rows_.count - pr.next * CHUNK);
                for (int r = 0; r < rows; r++) pr.sum += square[r];
                slot.freed.store(ticket, std::memory_order_release);
            }
            const int next = pr.next;
            if (next == chunks) errors[strings_[k]] = pr.sum / rows_.count;
            pr.adding.store(false);
            if (next == chunks) return;
            const int64_t ticket = first_ticket + next;
            if (slot_state_[ticket % slots_].ready.load() != ticket) return;
        }
    }

    const GaRows& rows_;
    int threads_ = 1;  // more only with the ring the threads share
    int slots_ = 0;
    std::unique_ptr<Chunk[]> squares_;
    std::unique_ptr<SlotState[]> slot_state_;
    std::unique_ptr<Progress[]> progress_;
    int64_t next_ticket_ = 0;  // a chunk's ticket counts every chunk of the fit
    std::vector<int> strings_;
    std::vector<GaModel> models_;
};

// The random draws of one cycle's crossover, mutation and perturbation, in the
// order they are drawn. They depend on the preferences and the pool's shape, never
// on the strings, so they can be drawn while the errors are computed and applied
// once the best strings are copied: the stream of random numbers and the strings
// come out as if each draw were applied as it is made.
struct Variation {
    struct Cross {
        int string, partner, from, to;
    };
    struct Step {
        int string, first;  // the segment's first bit
        bool up;
    };
    std::vector<Cross> crosses;
    std::vector<std::pair<int, int>> flips;  // string, bit
    std::vector<Step> steps;

    void draw(const Preferences& p, const GaShape& shape, int pool) {
        crosses.clear();
        flips.clear();
        steps.clear();
        const int length = shape.length;
        if (p.ga_cross_ok) {
            for (int i = 0; i < pool; i++) {
                if (rand() % at_least(p.ga_cross, 1) != 0) continue;
                int partner = rand() % pool;
                int q1 = rand() % length, q2 = rand() % length;
                if (q1 > q2) std::swap(q1, q2);
                crosses.push_back({i, partner, q1, q2});
            }
        }
        if (p.ga_mutate_ok) {
            for (int i = 0; i < pool; i++)
                for (int q = 0; q < length; q++)
                    if (rand() % at_least(p.ga_mutate, 1) == 0) flips.emplace_back(i, q);
        }
        if (p.ga_perturbe_ok) {
            for (int i = 0; i < pool; i++)
                for (int s = 0; s <= shape.n; s++) {
                    if (rand() % at_least(p.ga_perturbe, 1) != 0) continue;
                    int first = 1;
                    if (s > 0)
                        first = rand() % 2 == 0 ? shape.coefficient_segment(s - 1, 0)
                                                : shape.power_segment(s - 1, 0);
                    steps.push_back({i, first, rand() % 1000 <= 499});
                }
        }
    }

    template <class StringAt>
    void apply(const StringAt& string, const GaShape& shape, std::vector<char>& changed) const {
        for (const Cross& x : crosses) {
            for (int q = x.from; q <= x.to; q++) std::swap(string(x.string)[q], string(x.partner)[q]);
            changed[x.string] = changed[x.partner] = 1;
        }
        for (auto [i, q] : flips) {
            string(i)[q] ^= 1;
            changed[i] = 1;
        }
        for (const Step& step : steps) {
            double v = segment_value(string(step.string), step.first, shape.bits);
            v = step.up ? v + 1 : v - 1;
            if (v >= 0 && v <= (double)shape.largest) {
                write_segment(string(step.string), step.first, shape.bits, v);
                changed[step.string] = 1;
            }
        }
    }
};

const char BLANK15[] = "               ";

}  // namespace

GaShape ga_shape(int bits, int n) {
    GaShape s;
    s.bits = bits;
    s.n = n;
    s.length = 1 + bits + n * (8 * bits + 12);
    float largest = 0;
    for (int j = 0; j < bits; j++) largest += std::ldexp(1.0f, j);
    s.largest = largest;
    s.negative_inputs.assign(n, 0);
    return s;
}

std::vector<char> ga_negative_inputs(const DataView& data, const std::vector<int>& independents,
                                     int from, int to) {
    std::vector<char> negative(independents.size(), 0);
    for (size_t k = 0; k < independents.size(); k++) {
        std::span<const float> values = data.values(independents[k]);
        for (int i = from; i <= to && i <= (int)values.size(); i++)
            if (values[i - 1] < 0) negative[k] = 1;
    }
    return negative;
}

double segment_value(const unsigned char* string, int first, int bits) {
    double v = 0;
    for (int j = 0; j < bits; j++)
        if (string[first + j]) v += std::ldexp(1.0, j);
    return v;
}

void write_segment(unsigned char* string, int first, int bits, double value) {
    for (int j = bits - 1; j >= 0; j--) {
        double weight = std::ldexp(1.0, j);
        string[first + j] = value >= weight;
        if (value >= weight) value -= weight;
    }
}

GaModel decode_ga_string(const unsigned char* string, const GaShape& shape, const Preferences& p) {
    const float m = shape.largest;
    const float maxreal = (float)p.ga_maxreal;
    const int b = shape.bits;
    GaModel model;
    model.intercept = (float)segment_value(string, 1, b) / m * maxreal;
    if (string[0] == 1) model.intercept = -model.intercept;
    model.coefficient.assign(4 * shape.n, 0.0f);
    model.power.assign(4 * shape.n, 1.0f);
    for (int k = 0; k < shape.n; k++)
        for (int t = 0; t < 4; t++) {
            if (string[shape.block(k) + t] != 1 && !(t == 0 && p.ga_force)) continue;
            float c =
                (float)segment_value(string, shape.coefficient_segment(k, t), b) / m * maxreal;
            if (string[shape.term_field(k, t)] == 0) c = -c;
            float power = (float)segment_value(string, shape.power_segment(k, t), b) / m * 10.0f;
            if (shape.negative_inputs[k]) power = std::floor(power) + 1.0f;
            model.coefficient[4 * k + t] = c;
            model.power[4 * k + t] = power;
        }
    return model;
}

GaRows ga_rows(const DataView& data, int dependent, const std::vector<int>& independents, int from,
               int to) {
    GaRows rows;
    rows.n = (int)independents.size();
    for (int i = from; i <= to; i++) {
        bool usable = data.available(dependent, i);
        for (int k = 0; k < rows.n && usable; k++) usable = data.available(independents[k], i);
        if (!usable) continue;
        for (int k = 0; k < rows.n; k++) rows.x.push_back(data.at(independents[k], i));
        rows.y.push_back(data.at(dependent, i));
        rows.count++;
    }
    return rows;
}

float ga_prediction(const GaModel& model, const float* x, int n) {
    float prediction = model.intercept;
    for (int k = 0; k < n; k++)
        for (int t = 0; t < 4; t++) {
            double c = model.coefficient[4 * k + t];
            float power = model.power[4 * k + t];
            // pow(x, 1) is x exactly; most terms of a string are out (0 times x^1).
            double term = power == 1.0f ? c * x[k] : c * std::pow((double)x[k], (double)power);
            prediction = (float)(prediction + term);
        }
    return prediction;
}

double ga_error(const GaRows& rows, const GaModel& model) {
    double sum = 0;
    for (int r = 0; r < rows.count; r++) sum += row_square(rows, model, r);
    return sum / rows.count;
}

std::vector<GaBar> ga_progress_bars(int best, const double* errors, int pool, int cycle,
                                    int cycles) {
    std::vector<GaBar> bars;
    double cap = 10 * errors[best];
    char best_label[64], cycle_label[64];
    snprintf(best_label, sizeof best_label, "%f", errors[best]);
    snprintf(cycle_label, sizeof cycle_label, "%d/%d", cycle + 1, cycles);
    int third = pool / 3;
    for (int i = 0; i < pool; i++) {
        GaBar bar{errors[i], i == best ? BAR_YELLOW : BAR_BLUE, ""};
        if (!(errors[i] <= cap)) {
            bar.height = cap;
            bar.colour = BAR_RED;
        }
        // All strings infinitely bad: nothing to draw.
        if (!std::isfinite(bar.height)) bar.height = 0;
        if (i == third && third == 2 * third) {
            bar.label = best_label;
            bars.push_back(bar);
            bar.label = cycle_label;
        } else if (i == third) {
            bar.label = best_label;
        } else if (i == 2 * third) {
            bar.label = cycle_label;
        }
        bars.push_back(bar);
    }
    return bars;
}

GaResult run_ga_fit(Workbench& wb, CommandState& state, GaView* view, const GaRequest& request,
                    const GaRows& rows) {
    Preferences& p = wb.prefs;
    GaResult result;
    const int n = (int)request.independents.size();
    const int pool = pool_size(p);
    GaShape shape = ga_shape(segment_bits(p), n);
    shape.negative_inputs = ga_negative_inputs(wb.view(), request.independents, request.from, request.to);
    const int length = shape.length;

    std::unique_ptr<unsigned char[]> bits(new (std::nothrow) unsigned char[(size_t)pool * length]);
    if (!bits) {
        result.status = GA_NO_MEMORY;
        return result;
    }
    std::vector<double> errors(pool, 0);
    std::vector<char> changed(pool, 1);
    for (size_t b = 0; b < (size_t)pool * length; b++) bits[b] = rand() % 1000 <= 499;
    auto string = [&](int i) { return &bits[(size_t)i * length]; };
    Evaluator evaluator(rows, pool, request.threads > 0 ? request.threads : parallel_threads());
    Crew crew(evaluator.threads());
    Variation variation;

    AbortScope abort(state, wb.abort_requested, "Abort GAFit");
    // The preferences are read at every use: the window's counters that stay
    // active change the running fit.
    crew.run([&] {
        for (int c = 0; c < p.ga_cycles; c++) {
            if (abort.aborted()) {
                result.status = GA_ABORTED;
                result.cycle = c + 1;
                return;
            }
            // The draws wait for the errors only where those can end the run
            // early: a tolerance above zero, which no error but a smaller one meets.
            bool draw_alongside = c < p.ga_cycles - 1 && !(p.ga_tolerance > 0);
            std::function<void()> draw;
            if (draw_alongside) draw = [&] { variation.draw(p, shape, pool); };
            evaluator.evaluate(crew, bits.get(), length, shape, p, errors, changed, draw);
            int best = best_string(errors);
            // Cycles lowered below the cycle reached also makes this the last one,
            // so that no string changes after its error was computed.
            bool last = c >= p.ga_cycles - 1;
            if (view && (c == 0 || (c + 1) % at_least(p.ga_update, 1) == 0 || last))
                view->show_ga_progress(best, errors.data(), pool, c, p.ga_cycles);
            for (int s = 0; s < p.ga_swap; s++) {
                int worst = worst_string(errors);
                if (worst != best) memcpy(string(worst), string(best), length);
                errors[worst] = errors[best];
            }
            if (errors[best] < (double)p.ga_tolerance) c = p.ga_cycles - 1;
            if (c >= p.ga_cycles - 1) continue;
            if (!draw_alongside) variation.draw(p, shape, pool);
            variation.apply(string, shape, changed);
        }
    });
    if (result.status == GA_ABORTED) return result;
    int best = best_string(errors);
    result.model = decode_ga_string(string(best), shape, p);
    result.error = errors[best];
    return result;
}

void print_ga_equation(Workbench& wb, const GaRequest& request) {
    const Dataset& d = wb.data;
    char line[TEXT_SIZE];
    snprintf(line, sizeof line, "GA Fitted Equation: %s = a ", d.variables[request.dependent].name);
    for (size_t k = 0; k < request.independents.size(); k++) {
        size_t used = strlen(line);
        snprintf(line + used, sizeof line - used, "+/- b%d * (%s)^p%d ", (int)k,
                 d.variables[request.independents[k]].name, (int)k);
    }
    wb.out.print_line("gafit", line);
}

void print_ga_settings(Workbench& wb, int from, int to) {
    const Preferences& p = wb.prefs;
    Output& out = wb.out;
    out.open_table(2, "GA Fit: Settings Used");
    auto row = [&](const char* label, const char* format, int a, int b = 0) {
        char value[TEXT_SIZE];
        snprintf(value, sizeof value, format, a, b);
        out.first_cell(label, ALIGN_CENTRE);
        out.next_cell(value, ALIGN_CENTRE);
        out.end_row();
    };
    row("Cycles         ", "%d", p.ga_cycles);
    row("Pool Size      ", "%d", p.ga_poolsize);
    if (p.ga_mutate_ok) row("Mutation       ", "1/%d", p.ga_mutate);
    if (p.ga_cross_ok) row("Crossover      ", "1/%d", p.ga_cross);
    if (p.ga_perturbe_ok) row("Perturbation   ", "1/%d", p.ga_perturbe);
    row("Segment Length ", "%d", p.ga_bitsize);
    row("Maximum Real   ", "+/-%d", p.ga_maxreal);
    row("Swapping       ", "%d", p.ga_swap);
    row("Tolerance      ", "%d", p.ga_tolerance);
    row("Observations   ", "%d - %d", from, to);
    out.close_table(2);
}

void print_ga_estimates(Workbench& wb, const GaRequest& request, const GaModel& model) {
    const Dataset& d = wb.data;
    Output& out = wb.out;
    out.open_table(4, "GA Fit: Estimates");
    table_cell(out, true, ALIGN_CENTRE, "%-20s", "Name");
    table_cell(out, false, ALIGN_CENTRE, " Opr ");
    table_cell(out, false, ALIGN_CENTRE, "    Coefficient");
    table_cell(out, false, ALIGN_CENTRE, "          Power");
    out.end_row();
    out.print_rule(4);
    table_cell(out, true, ALIGN_CENTRE, "%-*s", 20, d.variables[request.dependent].name);
    table_cell(out, false, ALIGN_CENTRE, "  =  ");
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    out.end_row();
    out.print_rule(4);
    table_cell(out, true, ALIGN_CENTRE, "%-20s", "(intrcpt)");
    table_cell(out, false, ALIGN_CENTRE, "     ");
    table_cell(out, false, ALIGN_RIGHT, "%15f", (double)model.intercept);
    table_cell(out, false, ALIGN_CENTRE, "%s", BLANK15);
    out.end_row();
    out.print_rule(4);
    for (size_t k = 0; k < request.independents.size(); k++)
        for (int t = 0; t < 4; t++) {
            float c = model.coefficient[4 * k + t];
            if (c == 0) continue;
            table_cell(out, true, ALIGN_CENTRE, "%-*s", 20,
                       d.variables[request.independents[k]].name);
            table_cell(out, false, ALIGN_CENTRE, c > 0 ? "  +  " : "  -  ");
            table_cell(out, false, ALIGN_RIGHT, "%15f", (double)std::fabs(c));
            table_cell(out, false, ALIGN_RIGHT, "%15f", (double)model.power[4 * k + t]);
            out.end_row();
        }
    out.close_table(4);
}

std::vector<float> ga_fitted_values(const DataView& data, const std::vector<int>& independents,
                                    const GaModel& model, int from, int to) {
    const int n = (int)independents.size();
    std::vector<float> values(to, data.missing);
    std::vector<float> x(n);
    for (int i = from; i <= to; i++) {
        bool available = true;
        for (int k = 0; k < n && available; k++) {
            available = data.available(independents[k], i);
            if (available) x[k] = data.at(independents[k], i);
        }
        if (!available) continue;
        // A value beyond single precision is no value.
        float prediction = ga_prediction(model, x.data(), n);
        if (std::isfinite(prediction)) values[i - 1] = prediction;
    }
    return values;
}

namespace {

void store_ga_fitted(Workbench& wb, Host& host, const GaRequest& request, const GaModel& model) {
    FittedStore store;
    store.name = request.fitted;
    store.overwrite = request.overwrite;
    store.label = "Fitted Values from GA Fit";
    store.exists = nullptr;  // asks
    store.no_room = store.no_memory = "No Room to Add Fitted Variables";
    auto compute = [&](std::vector<float>& values) {
        values = ga_fitted_values(wb.view(), request.independents, model, request.from,
                                  request.to);
        return true;
    };
    int v;
    if (store_fitted_values(wb, host, store, compute, &v) == FITTED_STORED)
        wb.out.print_linef("gafit", "%d observations fitted to %s", request.to - request.from + 1,
                           request.fitted);
}

}  // namespace

void start_ga_fit(Workbench& wb, Host& host, GaView* view, const GaRequest& given) {
    const Dataset& d = wb.data;
    Recording record(wb);
    if (given.dependent >= 0) record.set("gafit", given);
    if (std::optional<unsigned> seed = record_seed(wb)) record.seed(*seed);
    GaRequest request = given;
    if (request.dependent < 0) {
        host.dialogs.alert("No Dependent Variable Selected!", "", "");
        return;
    }
    // For this run only: the counters keep what they show for the next one.
    request.to = std::min(request.to, d.variables[request.dependent].count);
    if (request.to < request.from) {
        host.dialogs.alert("From Value Greater than to Value!",
                           "(or at least it is after to was adjusted to the dependent",
                           "variables number of observations)");
        return;
    }
    request.independents.clear();
    for (int v : given.independents)
        if (v != request.dependent) request.independents.push_back(v);
    if (request.independents.empty()) {
        host.dialogs.alert("No Independent Variable(s) Selected!", "", "");
        return;
    }
    GaRows rows = ga_rows(wb.view(), request.dependent, request.independents, request.from, request.to);
    if (rows.count == 0) {
        host.dialogs.alert("No Observation in Range without Missing Values!",
                           "(the dependent and every independent variable", "must be there)");
        return;
    }

    if (view) view->set_controls_active(false);
    host.state.show_status("GA Fitting (this may take awhile ...)");
    GaResult result = run_ga_fit(wb, host.state, view, request, rows);
    switch (result.status) {
        case GA_NO_MEMORY:
            if (view) view->set_controls_active(true);
            host.dialogs.alert("Not enough memory to build GA Pool", "", "");
            return;
        case GA_ABORTED:
            if (view) {
                view->clear_chart();
                view->set_controls_active(true);
            }
            wb.out.print_linef("abort", "GA Fit was aborted at cycle %d", result.cycle);
            record.aborted("GA Fit was aborted at cycle " + std::to_string(result.cycle));
            return;
        case GA_DONE: break;
    }
    // Every string's predictions overflowed: the best of them is an arbitrary one.
    if (!std::isfinite(result.error)) {
        if (view) view->set_controls_active(true);
        host.dialogs.alert("GA Fit failed: no string has a finite error!",
                           "(its predictions are beyond single precision;",
                           "nothing was printed or stored)");
        host.state.show_status("Waiting for GA variables");
        return;
    }
    print_ga_equation(wb, request);
    print_ga_settings(wb, request.from, request.to);
    print_ga_estimates(wb, request, result.model);
    store_ga_fitted(wb, host, request, result.model);
    if (view) view->set_controls_active(true);
    host.state.show_status("Waiting for GA variables");
}
