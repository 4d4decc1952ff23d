#!/bin/sh
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers) and runs each for a fixed time from its committed seeds.
#   scripts/fuzz.sh               30 seconds per target
#   FUZZ_SECONDS=600 scripts/fuzz.sh
# One target per file, fuzz/<target>_fuzzer.cpp, seeded from fuzz/corpus/<target>/.
# New inputs found go to build-fuzz/corpus/<target>, never into fuzz/corpus;
# a crash leaves its input in build-fuzz/ and fails the script.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
compiler=${FUZZ_CXX:-clang++}
command -v "$compiler" >/dev/null || { echo "fuzz.sh: $compiler not found (scripts/setup.sh --tests installs it)" >&2; exit 1; }

out=build-fuzz
mkdir -p "$out"
flags="-std=c++20 -g -O1 -Isrc -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Wall -Wextra -Werror -ffp-contract=off"

build() {
    target=$1
    shift
    # shellcheck disable=SC2086
    "$compiler" $flags -o "$out/$target" "fuzz/$target.cpp" "$@"
}
build map_bytes_fuzzer src/midilearn/MapBytes.cpp
build settings_file_fuzzer src/platform/SettingsFile.cpp
program_images="src/programs/ProgramFile.cpp src/programs/BankFile.cpp src/programs/ProgramFormat.cpp
    src/programs/BankFormat.cpp src/programs/ChunkLayout.cpp src/programs/FileExtension.cpp src/platform/FileAccessLinux.cpp"
# shellcheck disable=SC2086
build program_file_fuzzer $program_images
# shellcheck disable=SC2086
build bank_file_fuzzer $program_images
# shellcheck disable=SC2086
build state_chunk_fuzzer $program_images src/programs/StateChunk.cpp src/programs/ProgramBank.cpp \
    src/programs/ParameterTable.cpp src/tuning/TuningState.cpp

build parameter_text_fuzzer src/programs/ParameterText.cpp src/programs/ParameterDisplay.cpp src/programs/DisplayForm.cpp \
    src/programs/ParameterTable.cpp
build tuning_file_fuzzer src/tuning/ScalaScale.cpp src/tuning/KeyboardMap.cpp src/tuning/KeyPitches.cpp \
    src/tuning/TextLines.cpp
render=tools/kestu-render
build midi_file_fuzzer -I$render $render/MidiFile.cpp $render/EventSchedule.cpp $render/RenderLength.cpp \
    $render/WavWriter.cpp

for target in map_bytes_fuzzer settings_file_fuzzer program_file_fuzzer bank_file_fuzzer state_chunk_fuzzer parameter_text_fuzzer \
    tuning_file_fuzzer midi_file_fuzzer; do
    name=${target%_fuzzer}
    mkdir -p "$out/corpus/$name"
    echo "== $target: $seconds s"
    (cd "$out" && ./"$target" -max_total_time="$seconds" -max_len=70000 -print_final_stats=1 \
        "corpus/$name" "../fuzz/corpus/$name")
done
