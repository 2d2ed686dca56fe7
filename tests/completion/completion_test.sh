#!/usr/bin/env bash
# completion_test.sh COMPLETION DEVPATH SSDT_PUBLISH: sources the bash completion in this
# non-interactive shell and checks the candidates it gives for a few command lines, with the
# tools as built. Each wrong list is named with what was expected.
set -uo pipefail
Completion=$1
PATH=$(dirname "$2"):$(dirname "$3"):$PATH
# shellcheck source=/dev/null
source "$Completion"

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Guid=8be4df61-93ca-11d2-aa0d-00e098032b8c
for Name in Boot0001 Boot000A Boot0003 Driver0002 BootOrder; do
  printf '\x07\x00\x00\x00' >"$Work/$Name-$Guid"
done

Failures=0
# expect "CANDIDATES" WORD...: the words of a command line, the last one under the cursor.
expect() {
  local Expected=$1 Got
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _procssdt_complete
  Got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  Expected=$(tr ' ' '\n' <<<"$Expected" | sort | tr '\n' ' ')
  if [ "$Got" != "$Expected" ]; then
    echo "FAIL '$*<TAB>': got [${Got% }], expected [${Expected% }]"
    Failures=$((Failures + 1))
  fi
}

expect "boot" devpath bo
expect "boot bytes" devpath b
expect "0001 0003 000A" devpath boot delete --dir "$Work" ""
expect "0002" devpath boot delete --driver --dir "$Work" ""
expect "0001,0001 0001,0003 0001,000A" devpath boot order -d "$Work" 0001,
expect "intel amd host" ssdt-publish --cpu ""
expect "auto canonical efibootmgr legacy shell" devpath bytes --dialect ""
expect "AllocatePages: AllocatePool:" ssdt-publish --fail Alloc
expect "--timeout --table-out" ssdt-publish run --t
expect "--label --lenient --loader" devpath boot create --l
expect "--delete" devpath boot next --de
expect "--net" devpath boot create --ne
Interfaces=$(cd /sys/class/net && printf '%s ' *)
expect "${Interfaces% }" devpath boot create --net ""
expect "--raw --resolve --root" devpath boot --r

if [ "$Failures" -ne 0 ]; then
  echo "$Failures command lines completed wrongly"
  exit 1
fi
echo "every command line completed as expected"
