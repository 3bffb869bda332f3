#!/usr/bin/env bash
# Builds the fuzz targets with clang under AddressSanitizer and runs each for a bounded time from the seed
# corpus in the repository. Any finding fails the run; its input is kept in the build directory.
# Usage: run-fuzzers.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
build_dir=$1
seconds=${2:-60}

cmake -S "$fuzz_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build_dir"

for target in image_text bmp orientation barcode; do
  # New inputs go to a scratch corpus; the seeds in the repository stay as they are.
  scratch="$build_dir/corpus-$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  echo "fuzz_$target for ${seconds}s"
  "$build_dir/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -artifact_prefix="$build_dir/finding-$target-" "$scratch" "$fuzz_dir/corpus/$target"
done
