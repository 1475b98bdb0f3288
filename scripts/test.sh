#!/usr/bin/env bash
# Builds everything and runs every test: the whole suite once, then the tests that touch threads
# again under AddressSanitizer + UndefinedBehaviorSanitizer and under ThreadSanitizer, and those
# labelled ubsan again under the first, with a few window tests under each. Tests that need a display
# run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
echo "Building and testing with $jobs jobs (set CMAKE_BUILD_PARALLEL_LEVEL for fewer)"
sanitizer_env="$(pwd)/tests/sanitizers"

configure_and_build() # build-dir, extra cmake arguments...
{
    local dir="$1"
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
    cmake --build "$dir" --parallel "$jobs"
}

run_ctest() # build-dir, ctest arguments...
{
    local dir="$1"
    shift
    ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" "$@"
}

# A sanitizer's forked child can deadlock on the runtime's own lock before it reaches exec; such a
# child outlives its test, spinning and holding this script's output open. Nothing of the test
# builds may run once their tests are done.
stop_stray_test_processes()
{
    local prefix="$(pwd)/build/" pid command stopped=0
    for pid in /proc/[0-9]*; do
        command="$(tr '\0' ' ' 2>/dev/null < "$pid/cmdline")" || continue
        if [[ "$command" == "$prefix"*"/tests/"* ]] && kill -KILL "${pid#/proc/}" 2>/dev/null; then
            stopped=$((stopped + 1))
        fi
    done
    if ((stopped > 0)); then
        echo "Stopped $stopped stray test processes"
    fi
}
trap stop_stray_test_processes EXIT

# Display tests run on a fresh Xvfb whose settings manager names the desktop theme: without one,
# JUCE forks gsettings to ask for it when its desktop is made, on whatever thread makes it, and a
# sanitizer's child of that fork can deadlock before exec while a death test's parent waits on it.
run_on_display() # command...
{
    xvfb-run -a -s "-screen 0 1280x1024x24" "$(pwd)/build/test/tests/brelt_display_session" "$@"
}

echo "=== Full suite"
configure_and_build build/test
run_ctest build/test -LE display
run_on_display ctest --test-dir build/test --output-on-failure -L display

echo "=== Thread and undefined-behaviour tests under AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build build/asan -DBRELT_SANITIZE=address -DBRELT_BUILD_BENCHMARKS=OFF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$sanitizer_env/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitizer_env/ubsan.supp"
run_ctest build/asan -L 'threads|ubsan'
# A host that ends the plug-in while its window is attached, and one that lets go of the edit
# controller last while a file dropped on the window is analysed, in a real X window.
run_on_display \
    ctest --test-dir build/asan --output-on-failure -L display -R 'Vst3EditorView\.Ended'
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
stop_stray_test_processes

echo "=== Thread tests under ThreadSanitizer"
configure_and_build build/tsan -DBRELT_SANITIZE=thread -DBRELT_BUILD_BENCHMARKS=OFF
tsan_options="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizer_env/tsan.supp"
TSAN_OPTIONS="$tsan_options" run_ctest build/tsan -L threads
# The plug-in's window opened and closed while audio runs, and the edit controller let go of last
# while a dropped file is analysed, in a real X window.
TSAN_OPTIONS="$tsan_options" run_on_display \
    ctest --test-dir build/tsan --output-on-failure -L display -R 'Vst3EditorView\.(OpensAndClosesFiftyTimesWhileAudioRuns|EndedControllerLast)'

echo "=== All tests passed"
