#!/usr/bin/env bash
# Runs the fuzz targets of a build folder, each for a given time, side by side up to a number of
# jobs, and fails when any of them finds something.
#
#   fuzz/run.sh <build folder> <seconds per target> [target...]
#
# Targets are the names after fuzz_ (node_text, format, ...); all of them when none is named.
# PROCSSDT_FUZZ_JOBS sets how many run at once (default: the processor count, at most one per
# target); PROCSSDT_FUZZ_FORKS runs each target in that many processes (libFuzzer -fork), for
# long local runs. Each target starts from its seed corpus fuzz/corpus/<target> (read only, in
# git) and from <build>/fuzz-corpus/<target>, where the inputs it finds to be new are kept
# between runs; neither the corpus it grows nor the logs go into git. A finding (crash, sanitizer
# report, broken invariant, leak, an input that runs more than 25 s, memory above 2.5 GiB) ends
# that target and leaves its reproducer in <build>/fuzz-findings/<target>/, whose path is
# printed; run the target's program on that file to see the finding again.
set -uo pipefail

Root=$(cd "$(dirname "$0")/.." && pwd)
Build=${1:?usage: fuzz/run.sh <build folder> <seconds per target> [target...]}
Seconds=${2:?usage: fuzz/run.sh <build folder> <seconds per target> [target...]}
shift 2
Build=$(cd "$Build" && pwd)

Targets=("$@")
if [ ${#Targets[@]} -eq 0 ]; then
  for Program in "$Build"/fuzz/fuzz_*; do
    Name=$(basename "$Program")
    Name=${Name#fuzz_}
    [ "$Name" = make_seeds ] || Targets+=("$Name")
  done
fi
for Name in "${Targets[@]}"; do
  if [ ! -x "$Build/fuzz/fuzz_$Name" ]; then
    echo "fuzz: no target $Name in $Build/fuzz" >&2
    exit 2
  fi
done

Jobs=${PROCSSDT_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$Jobs" -gt ${#Targets[@]} ] && Jobs=${#Targets[@]}
Forks=${PROCSSDT_FUZZ_FORKS:-0}

# The dictionary of a target, if it has one.
dictionary() {
  case "$1" in
  node_text | path_text) echo "$Root/fuzz/dict/devicepath.dict" ;;
  format) echo "$Root/fuzz/dict/format.dict" ;;
  esac
}

run_target() {
  local Name=$1
  local Corpus="$Build/fuzz-corpus/$Name" Findings="$Build/fuzz-findings/$Name/"
  local Log="$Build/fuzz-logs/$Name.log" Dictionary
  mkdir -p "$Corpus" "$Findings" "$Build/fuzz-logs"
  find "$Findings" -type f -delete # what an earlier run found is in that run's report
  local Options=(-max_total_time="$Seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1
    -artifact_prefix="$Findings")
  Dictionary=$(dictionary "$Name")
  [ -n "$Dictionary" ] && Options+=(-dict="$Dictionary")
  if [ "$Forks" -gt 0 ]; then
    Options+=(-fork="$Forks" -ignore_crashes=0)
  fi
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$Build/fuzz/fuzz_$Name" "${Options[@]}" "$Corpus" "$Root/fuzz/corpus/$Name" >"$Log" 2>&1
  echo $? >"$Build/fuzz-logs/$Name.status"
}

echo "fuzz: ${#Targets[@]} targets, ${Seconds} s each, $Jobs at a time" >&2
for Name in "${Targets[@]}"; do
  rm -f "$Build/fuzz-logs/$Name.status"
  while [ "$(jobs -rp | wc -l)" -ge "$Jobs" ]; do
    wait -n
  done
  run_target "$Name" &
done
wait

Failed=0
printf '%-14s %14s %10s  %s\n' target executions exec/s result >&2
for Name in "${Targets[@]}"; do
  Log="$Build/fuzz-logs/$Name.log"
  Status=$(cat "$Build/fuzz-logs/$Name.status" 2>/dev/null || echo 1)
  # One line per process; with -fork the parent's last "#N" line holds the total.
  Runs=$(grep -h '^stat::number_of_executed_units:' "$Log" | awk '{Sum += $2} END {print Sum + 0}')
  Rate=$(grep -h '^stat::average_exec_per_sec:' "$Log" | awk '{Sum += $2} END {print Sum + 0}')
  if [ "$Runs" -eq 0 ]; then
    Runs=$(grep -ho '^#[0-9]*' "$Log" | tail -1 | tr -d '#')
    Rate=$((${Runs:-0} / (Seconds > 0 ? Seconds : 1)))
  fi
  Reproducers=$(find "$Build/fuzz-findings/$Name" -type f \( -name 'crash-*' -o -name 'leak-*' \
    -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null | sort)
  if [ "$Status" -eq 0 ] && [ -z "$Reproducers" ]; then
    printf '%-14s %14s %10s  %s\n' "$Name" "${Runs:-0}" "$Rate" "no finding" >&2
    continue
  fi
  Failed=1
  printf '%-14s %14s %10s  %s\n' "$Name" "${Runs:-0}" "$Rate" "FINDING (exit status $Status)" >&2
  grep -h -m 3 -E '^==== FINDING|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error' \
    "$Log" | sed 's/^/    /' >&2
  for File in $Reproducers; do
    echo "    reproducer: $File (run: $Build/fuzz/fuzz_$Name $File)" >&2
  done
  echo "    log: $Log" >&2
done
exit $Failed
