// The Generate calculator: each input byte a key or a control of its window, on a
// small dataset with a missing value, a zero and a negative value in it.
#include <memory>

#include "data/generate.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto fresh = std::make_unique<FreshWorkbench>();
    Workbench& wb = fresh->wb;
    const float values[][4] = {{1, -2.5f, 0, 1e30f}, {-999999, 3, 7, 0.5f}};
    for (int v = 0; v < 2; v++) {
        char name[NAME_SIZE];
        snprintf(name, sizeof name, "v%d", v);
        add_variable(wb.data, name, "");
        Variable& var = wb.data.variables[v];
        for (float x : values[v]) append_value(var, x);
    }
    wb.data.present = 1;
    Calculator c;
    reset_calculator(wb, c);
    for (size_t i = 0; i < size; i++) {
        uint8_t key = data[i];
        // The argument of a key, from the byte after it.
        int arg = i + 1 < size ? data[++i] : 0;
        switch (key % 13) {
            case 0: press_digit(c, (char)('0' + arg % 10)); break;
            case 1: press_point(c); break;
            case 2: press_erase(c); break;
            case 3: press_operator(c, (Operator)(arg % 4)); break;
            case 4:
                choose_operand(c, arg % 3 == 0 || wb.data.variable_count == 0
                                      ? list_operand()
                                      : variable_operand(arg % wb.data.variable_count));
                break;
            case 5: shift_operand(c, (int8_t)arg); break;
            case 6: press_go(wb, c); break;
            case 7: apply_transform(wb, c, (Transform)(arg % 10)); break;
            case 8: move_from(wb, c, (int8_t)arg); break;
            case 9: move_to(wb, c, arg * 40); break;
            case 10: {
                WriteRequest request{arg % 2 ? "v0" : "new" + std::to_string(arg), "desc"};
                write_values(wb, fresh->host, c, request, false);
                break;
            }
            case 11: operator_display(c); break;
            default: operand_display(wb, c); break;
        }
        check_dataset(wb, false);
    }
    return 0;
}
