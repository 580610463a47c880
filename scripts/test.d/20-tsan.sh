# The thread-safety tests under ThreadSanitizer: the modules (VST 2 and CLAP)
# and the thread tests built with -fsanitize=thread (preset "tsan", build/tsan), run with
# halt_on_error=1 (set by the test preset) so that any report fails the stage.
set -euo pipefail
source scripts/lib.sh
build_preset tsan ostrel ostrel_portable ostrel_threads_tests \
    ostrel_clap ostrel_clap_portable ostrel_clap_threads_tests
run=(ctest --preset tsan --output-junit "$OSTREL_TEST_REPORTS/20-tsan.xml")
# GCC 12's ThreadSanitizer cannot place its shadow memory when the kernel
# randomises mappings with more than 28 bits; run without randomisation then.
if [ "$(cat /proc/sys/vm/mmap_rnd_bits 2>/dev/null || echo 28)" -gt 28 ]; then
    run=(setarch "$(uname -m)" --addr-no-randomize "${run[@]}")
fi
"${run[@]}"
