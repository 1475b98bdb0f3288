#!/usr/bin/env bash
# Builds the release VST3 and Standalone, installs BRELT.vst3 into ~/.vst3 and starts the
# Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRELT_BUILD_TESTS=OFF -DBRELT_BUILD_BENCHMARKS=OFF
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
echo "Building with $jobs jobs (set CMAKE_BUILD_PARALLEL_LEVEL for fewer)"
cmake --build "$build" --parallel "$jobs" --target BRELT_VST3 BRELT_Standalone

artefacts="$build/BRELT_artefacts/Release"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/BRELT.vst3"
cp -R "$artefacts/VST3/BRELT.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/BRELT.vst3"

standalone="$(pwd)/$artefacts/Standalone/BRELT"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display available, so the Standalone app is not started."
    echo "Standalone app: $standalone"
    echo "VST3 plug-in:   $HOME/.vst3/BRELT.vst3 (built in $artefacts/VST3)"
    exit 0
fi

exec "$standalone"
