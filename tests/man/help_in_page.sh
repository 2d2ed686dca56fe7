#!/usr/bin/env bash
# help_in_page.sh TOOL SOURCE PAGE: the manual page PAGE (roff, rendered from the scdoc SOURCE)
# renders without a warning, and SOURCE names every option and command that TOOL --help and the
# --help of each of its commands list: an option anywhere in the page, a command as a section
# "## command words". Each miss is named; exit 0 when there is none, 77 (skipped) without the page.
set -uo pipefail
Tool=$1 Source=$2 Page=$3
Name=$(basename "$Tool")

if [ ! -f "$Page" ]; then
  echo "skipped: $Page was not built (scdoc was missing at configure time)"
  exit 77
fi

Missing=()
# Warnings as errors: groff prints its warnings on standard error.
Warnings=$(groff -man -ww -z "$Page" 2>&1)
if [ -n "$Warnings" ]; then
  Missing+=("$Page renders with warnings: $Warnings")
fi

# The lines of one section of a --help text ("Options:", "Subcommands:"), up to the blank line.
section() {
  awk -v Title="$1" '$0 == Title { On = 1; next } On && /^$/ { On = 0 } On' <<<"$2"
}

# walk WORD...: checks the command of these words (after the tool) and every command under it.
walk() {
  local Help Option Command
  if ! Help=$("$Tool" "$@" --help); then
    Missing+=("$Name $* --help failed")
    return
  fi
  if [ $# -gt 0 ] && ! grep -qxF "## $*" "$Source"; then
    Missing+=("command '$Name $*': no section '## $*' in $Source")
  fi
  # An option line starts with its names, "-f,--file", before the value or the text.
  for Option in $(section "Options:" "$Help" | awk '$1 ~ /^-/ { print $1 }' | tr ',' ' '); do
    if ! grep -qE -- "(^|[^-[:alnum:]])${Option}(\$|[^-[:alnum:]])" "$Source"; then
      Missing+=("option $Option of '$Name${*:+ $*}': not in $Source")
    fi
  done
  for Command in $(section "Subcommands:" "$Help" | awk '/^  [a-z]/ { print $1 }'); do
    walk "$@" "$Command"
  done
}
walk

if [ ${#Missing[@]} -gt 0 ]; then
  printf '%s\n' "${Missing[@]}"
  echo "${#Missing[@]} missing from the manual page of $Name"
  exit 1
fi
echo "$Page: renders clean and names every option and command of $Name --help"
