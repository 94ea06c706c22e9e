// SPDX-License-Identifier: MIT
/* A minimal add-on: a function and a datum the loader may look up. */
int kit_test_value = 41;

int kit_test_answer(void) {
    return kit_test_value + 1;
}
