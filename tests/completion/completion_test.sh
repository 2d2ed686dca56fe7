#!/usr/bin/env bash
# completion_test.sh SHELL COMPLETION DEVPATH SSDT_PUBLISH: completes command lines in SHELL (bash,
# zsh or fish) with the completion file COMPLETION loaded, over the tools as built, and checks
# the candidates: a table of lines (subcommands, options, option values, boot numbers, files),
# the descriptions zsh and fish show, and, for every command of both tools, that the options
# offered after "-" are exactly those its --help lists. Each wrong list is named with what was
# expected. Exit 77 (skipped) when SHELL is not installed.
set -uo pipefail
Shell=$1 Completion=$(realpath "$2")
PATH=$(dirname "$(realpath "$3")"):$(dirname "$(realpath "$4")"):$PATH
Here=$(dirname "$(realpath "$0")")
if ! command -v "$Shell" >/dev/null; then
  echo "skipped: $Shell is not installed (Debian package $Shell)"
  exit 77
fi

Work=$(mktemp -d)
trap 'rm -rf "$Work"' EXIT
Vars=$Work/efivars Files=$Work/files
mkdir -p "$Vars" "$Files/folder"
: >"$Files/file.bin"
Guid=8be4df61-93ca-11d2-aa0d-00e098032b8c
devpath boot make --description 'Debian Linux' -o "$Vars/Boot0001-$Guid" \
  --path 'HD(1,GPT,3E2B1C4D-5A6F-4B8C-9D0E-1F2A3B4C5D6E,0x800,0x100000)/\EFI\debian\shimx64.efi' \
  >/dev/null 2>&1 || { echo "FAIL: devpath boot make could not write the fixture"; exit 1; }
for Name in Boot000A Boot0003 Driver0002 BootOrder; do
  printf '\x07\x00\x00\x00' >"$Vars/$Name-$Guid"
done

# The candidates of each line of the file $1 (the cursor at its end) as the shell gives them:
# "case<TAB>LINE", one "candidate<TAB>description" a line, "end". bash's words are split at "=" as
# readline splits them, and its candidates shown with the text before the completed word.
# shellcheck disable=SC2016 # the scripts run in the shell named, with their own arguments
candidates() {
  case "$Shell" in
    bash)
      bash -c '
        source "$1"
        while IFS= read -r Line; do
          read -ra COMP_WORDS <<<"${Line//=/ = }"
          [[ "$Line" == *" " || "$Line" == *= ]] && COMP_WORDS+=("")
          [ "${COMP_WORDS[-1]}" = "" ] && [ "${COMP_WORDS[-2]:-}" = "=" ] && unset "COMP_WORDS[-1]"
          COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
          Last=${Line##* }
          Head=
          [[ "$Last" == *=* ]] && Head=${Last%=*}=
          COMPREPLY=()
          _procssdt_complete 2>/dev/null
          printf "case\t%s\n" "$Line"
          for Candidate in "${COMPREPLY[@]}"; do printf "%s%s\t\n" "$Head" "$Candidate"; done
          echo end
        done <"$2"' bash "$Completion" "$1"
      ;;
    zsh) zsh -f "$Here/zsh_candidates.zsh" "$(dirname "$Completion")" "$1" ;;
    fish)
      XDG_CONFIG_HOME=$Work/config XDG_DATA_HOME=$Work/data fish --no-config -c '
        source $argv[1]
        while read -l Line
          printf "case\t%s\n" $Line
          complete -C"$Line"
          echo end
        end <$argv[2]' "$Completion" "$1"
      ;;
  esac
}

Lines=() Expected=() Kinds=()
# expect "CANDIDATES" LINE: the candidates of LINE are these words, in any order (a "/" after a
# folder is not compared).
expect() {
  Expected+=("$1") Lines+=("$2") Kinds+=(set)
}
# describe CANDIDATE DESCRIPTION LINE: LINE offers CANDIDATE with this description (zsh, fish).
describe() {
  [ "$Shell" = bash ] && return
  Expected+=("$1"$'\t'"$2") Lines+=("$3") Kinds+=(description)
}
Interfaces=$(cd /sys/class/net && printf '%s ' *)
Failed=$Work/failed

expect "boot" "devpath bo"
expect "boot bytes" "devpath b"
expect "0001 0003 000A" "devpath boot delete --dir $Vars "
expect "0002" "devpath boot delete --driver --dir $Vars "
expect "0002" "devpath boot set --dir=$Vars --driver "
expect "0001,0001 0001,0003 0001,000A" "devpath boot order -d $Vars 0001,"
expect "0001 0003 000A" "devpath locate --dir $Vars "
expect "intel amd host" "ssdt-publish --cpu "
expect "auto canonical efibootmgr legacy shell" "devpath bytes --dialect "
expect "--style=canonical --style=efibootmgr" "devpath text --style="
expect "AllocatePages: AllocatePool:" "ssdt-publish --fail Alloc"
expect "--timeout --table-out" "ssdt-publish run --t"
expect "--label --lenient --loader" "devpath boot create --l"
expect "--delete" "devpath boot next --de"
expect "--net" "devpath boot create --ne"
expect "${Interfaces% }" "devpath boot create --net "
expect "--uri" "devpath boot create --net lo --ipv6 --u" # --ipv6 takes no value
expect "--raw --resolve --root" "devpath boot --r"
expect "" "devpath text "
expect "$Files/file.bin $Files/folder" "devpath bytes -o $Files/f"
expect "$Files/folder" "ssdt-publish pack --ffs-dir $Files/f"
expect "--dir=$Files/folder" "devpath boot --dir=$Files/f"
expect "run" "ssdt-publish r"
describe "--dir" "the efivarfs directory" "devpath boot --di"
# Its backslashes shown as written:
describe "--loader" "the loader on it: '\\EFI\\...'" "devpath boot create --lo"
describe "boot" "list the firmware's boot entries (UEFI load options)" "devpath bo"
describe "0001" "Debian Linux" "devpath boot delete --dir $Vars 000"
describe "AllocatePool:" "EFI_OUT_OF_RESOURCES" "ssdt-publish --fail AllocatePo"

# The lines of one section of a --help text ("Options:", "Subcommands:"), up to the blank line.
section() {
  awk -v Title="$1" '$0 == Title { On = 1; next } On && /^$/ { On = 0 } On' <<<"$2"
}
# walk WORD...: every option of the command of these words (tool first) after "-", and its
# subcommands among the candidates of an empty word; then the same for each subcommand.
walk() {
  local Help Command
  Help=$("$@" --help) || { echo "FAIL: $* --help failed" >>"$Failed"; return; }
  Expected+=("$(section "Options:" "$Help" | awk '$1 ~ /^-/ { print $1 }' | tr ',' ' ')")
  Lines+=("$* -") Kinds+=(set)
  local Commands
  Commands=$(section "Subcommands:" "$Help" | awk '/^  [a-z]/ { print $1 }')
  [ -n "$Commands" ] && Expected+=("$Commands") Lines+=("$* ") Kinds+=(subset)
  for Command in $Commands; do
    walk "$@" "$Command"
  done
}
walk devpath
walk ssdt-publish

printf '%s\n' "${Lines[@]}" >"$Work/lines"
(cd "$Files" && candidates "$Work/lines") >"$Work/candidates" ||
  { echo "FAIL: $Shell could not complete the lines"; exit 1; }
# One candidate list a line, "LINE<TAB>word word ...", sorted, a folder's "/" dropped; and the
# descriptions as "LINE<TAB>candidate<TAB>description".
awk -F '\t' '$1 == "case" && NF >= 2 { Line = $2; next } $0 == "end" { Line = ""; next }
  { print Line "\t" $0 }' "$Work/candidates" >"$Work/described"

for Index in "${!Lines[@]}"; do
  Line=${Lines[Index]} Want=${Expected[Index]}
  Got=$(awk -F '\t' -v Line="$Line" '$1 == Line { sub(/\/$/, "", $2); print $2 }' \
    "$Work/described" | sort -u | tr '\n' ' ')
  case "${Kinds[Index]}" in
    set)
      Want=$(tr ' ' '\n' <<<"$Want" | sed '/^$/d' | sort -u | tr '\n' ' ')
      [ "$Got" = "$Want" ] ||
        echo "FAIL '$Line<TAB>': got [${Got% }], expected [${Want% }]" >>"$Failed" ;;
    subset)
      for Word in $Want; do
        [[ " $Got" == *" $Word "* ]] ||
          echo "FAIL '$Line<TAB>': $Word is not among [${Got% }]" >>"$Failed"
      done ;;
    description)
      grep -qxF -- "$Line"$'\t'"$Want" "$Work/described" ||
        echo "FAIL '$Line<TAB>': no candidate '${Want%%$'\t'*}'" \
          "described as '${Want#*$'\t'}'" >>"$Failed" ;;
  esac
done

if [ -s "$Failed" ]; then
  cat "$Failed"
  echo "$(wc -l <"$Failed") checks failed in $Shell"
  exit 1
fi
echo "$Shell: ${#Lines[@]} command lines completed as expected"
