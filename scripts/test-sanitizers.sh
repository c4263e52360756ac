#!/usr/bin/env bash
# Builds Tombolix with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test again; any report fails the run, leaks included, apart from the
# process-lifetime allocations of system libraries in tests/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTOMBOLIX_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
# The runtime of GCC 12 takes a dynamic TLS block that happens to start 16
# bytes into a page for one with a glibc 2.19 header and reads the words before
# it: the leak check's tracer then dies now and then as a process ends ("Tracer
# caught signal 11"). Without the interception the tracer scans the static TLS
# and the threads' stacks as before.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The whole-draw fairness runs 320,000 draws and the one-chance-per-person
# fairness 4,000,000 steps for their statistics, which the plain run checks;
# under the sanitizers that would take minutes and add nothing the draw tests
# do not run already. The failing-reads run preloads a file layer into the
# real program on an event of 100,000 employees, which the sanitizer's runtime
# will not have before it and which starts too slowly under it; the core
# recording tests run the same faults here. The placement of the photo over
# three screen sizes and the draw of 200 are about where things stand on the
# screen; their draws, photos and pages run in the other tests here too.
ctest --test-dir build-asan --output-on-failure -j"$(nproc)" \
    -E 'draw_fairness|person_fairness|e2e.test_failed_reads|e2e.test_photo_clear_of_names|e2e.test_large_draw'

