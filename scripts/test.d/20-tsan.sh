# The thread-safety test under ThreadSanitizer: the module and the thread
# test built with -fsanitize=thread (preset "tsan", build/tsan), run with
# halt_on_error=1 so that any report fails the stage.
set -euo pipefail
source scripts/lib.sh
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(jobs)" --target ostrel ostrel_portable ostrel_threads_tests
ctest --preset tsan
