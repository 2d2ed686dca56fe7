#!/usr/bin/env bash
# ansible_test.sh DEVPATH COLLECTION WORK_DIR: runs the playbook boot.yml with the collection
# procssdt.boot (contrib/ansible) against localhost over a temporary variable folder: the first
# run changes it, a second run reports no change, a check-mode run of other wanted states reports
# changes and leaves every file as it was, and a real run of those then changes them.
set -uo pipefail
Devpath=$1 Collection=$2 Work=$3
Here=$(cd "$(dirname "$0")" && pwd)
if ! command -v ansible-playbook >/dev/null; then
  echo "skipped: ansible-playbook is missing (Debian package ansible-core)"
  exit 77
fi
fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$Work"
Efivars=$Work/efivars
mkdir -p "$Work/collections/ansible_collections/procssdt" "$Efivars" "$Work/tmp"
trap 'rm -rf "$Work"' EXIT
ln -s "$Collection" "$Work/collections/ansible_collections/procssdt/boot"
# Every temporary file in WORK_DIR, which is removed however the script ends.
export TMPDIR=$Work/tmp ANSIBLE_COLLECTIONS_PATH=$Work/collections ANSIBLE_LOCAL_TEMP=$Work/tmp \
  ANSIBLE_REMOTE_TEMP=$Work/remote_tmp \
  ANSIBLE_HOME=$Work/home ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 \
  ANSIBLE_PYTHON_INTERPRETER=auto_silent ANSIBLE_LOCALHOST_WARNING=0 \
  ANSIBLE_INVENTORY_UNPARSED_WARNING=0
# An entry for the playbook to delete.
"$Devpath" boot create --dir "$Efivars" --label Old --path 'PciRoot(0)/Pci(2,0)' >/dev/null ||
  fail "devpath could not make the starting entry"

# play NAME ARGUMENT...: runs the playbook, its output kept in WORK_DIR/NAME.log; prints the
# recap's changed count.
play() {
  local Name=$1
  shift
  if ! ansible-playbook -i localhost, "$Here/boot.yml" -e "efivars=$Efivars" \
    -e "devpath=$Devpath" "$@" >"$Work/$Name.log" 2>&1; then
    cat "$Work/$Name.log"
    fail "ansible-playbook ($Name) failed"
  fi
  sed -n 's/^localhost *: .*changed=\([0-9]*\).*/\1/p' "$Work/$Name.log"
}
# The folder's files and their bytes.
snapshot() {
  (cd "$Efivars" && for File in *; do printf '%s ' "$File"; od -An -tx1 "$File" | tr -d ' \n'; echo; done)
}

Changed=$(play first)
[ "$Changed" = 5 ] || { cat "$Work/first.log"; fail "the first run changed $Changed tasks, not 5"; }
Listing=$("$Devpath" boot --dir "$Efivars")
grep -q '^BootNext: 0002$' <<<"$Listing" && grep -q '^BootOrder: 0001,0002$' <<<"$Listing" &&
  ! grep -q Old <<<"$Listing" || fail "after the first run the folder lists:"$'\n'"$Listing"

Changed=$(play second)
[ "$Changed" = 0 ] || { cat "$Work/second.log"; fail "a second run changed $Changed tasks"; }

Before=$(snapshot)
Changed=$(play check -e variant=2 --check --diff)
[ "$Changed" = 4 ] || { cat "$Work/check.log"; fail "check mode reported $Changed changes, not 4"; }
grep -q 'BootOrder: 0002,0001' "$Work/check.log" ||
  { cat "$Work/check.log"; fail "check mode's diff does not show the new BootOrder"; }
[ "$(snapshot)" = "$Before" ] || fail "check mode changed the folder"

Changed=$(play third -e variant=2)
[ "$Changed" = 4 ] || { cat "$Work/third.log"; fail "the run of variant 2 changed $Changed tasks, not 4"; }
Listing=$("$Devpath" boot --dir "$Efivars")
grep -q '^BootOrder: 0002,0001$' <<<"$Listing" && ! grep -q '^BootNext' <<<"$Listing" &&
  grep -q 'PciRoot(0x0)/Pci(0x1F,0x3)' <<<"$Listing" || fail "after variant 2 the folder lists:"$'\n'"$Listing"
Changed=$(play fourth -e variant=2)
[ "$Changed" = 0 ] || { cat "$Work/fourth.log"; fail "a second run of variant 2 changed $Changed tasks"; }

echo "the playbook changes the folder once, then nothing; check mode changes nothing"
