# bash completion for devpath and ssdt-publish, installed as both names under
# share/bash-completion/completions. Every subcommand, option and option value is asked of the
# tool itself (its --help of the command being completed), so that the completion cannot drift
# from the program: --dialect and --style words, --cpu values, --fail operation names. Boot
# numbers come from --dir, or the efivarfs mount; disks and partitions from /sys/class/block,
# network interfaces from /sys/class/net.

# The --help text of the command named by the words "$@" (tool first).
_procssdt_help() {
  "$@" --help 2>/dev/null
}

# The lines of a --help section ("Options:", "Subcommands:") up to the blank line after it.
_procssdt_section() {
  awk -v Title="$1" '$0 == Title { On = 1; next } On && /^$/ { On = 0 } On'
}

# The option lines of a --help text as "names<TAB>value", value empty for a flag: "-d,--dir	TEXT".
_procssdt_options() {
  _procssdt_section "Options:" | awk '$1 ~ /^-/ {
    Value = ""
    if ($2 != "" && $2 != "Excludes:" && ($2 ~ /^[A-Z]/ || $2 ~ /\|/)) Value = $2
    print $1 "\t" Value
  }'
}

# The boot numbers of the entries in Dir: Boot#### (Driver#### with Kind Driver).
_procssdt_boot_numbers() {
  local Dir=$1 Kind=$2 File
  for File in "$Dir"/"$Kind"[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]-8be4df61-93ca-11d2-aa0d-00e098032b8c; do
    [ -e "$File" ] || continue
    File=${File##*/}
    printf '%s\n' "${File:${#Kind}:4}"
  done
}

# Files named by the word under the cursor; the caller shows them as file names (a "/" after a
# folder) with compopt -o filenames, which only the completion function's own shell can set.
_procssdt_files() {
  compgen -f -- "$1"
}

_procssdt_complete() {
  local Current=${COMP_WORDS[COMP_CWORD]} Tool=${COMP_WORDS[0]}
  local Words=("$Tool") Help Options Commands Index Word Option Value Dir= Driver=
  # The command named so far: the subcommand words before the cursor, options and their values
  # stepped over.
  Help=$(_procssdt_help "${Words[@]}")
  for ((Index = 1; Index < COMP_CWORD; Index++)); do
    Word=${COMP_WORDS[Index]}
    case "$Word" in
      --dir | -d) Dir=${COMP_WORDS[Index + 1]:-} ;;
      --driver) Driver=1 ;;
    esac
    if [[ "$Word" == -* ]]; then
      Value=$(_procssdt_options <<<"$Help" | awk -F '\t' -v Name="$Word" '
        { n = split($1, Names, ","); for (i = 1; i <= n; i++) if (Names[i] == Name) print $2 }')
      [ -n "$Value" ] && ((Index++))
      continue
    fi
    if _procssdt_section "Subcommands:" <<<"$Help" | awk '{ print $1 }' | grep -qxF -- "$Word"; then
      Words+=("$Word")
      Help=$(_procssdt_help "${Words[@]}")
    fi
  done

  # The value of the option before the cursor ("--dir=X" arrives as "--dir" "=" "X").
  Option=${COMP_WORDS[COMP_CWORD - 1]:-}
  if [ "$Option" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    Option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [[ "$Option" == -* ]]; then
    local Line
    Line=$(_procssdt_section "Options:" <<<"$Help" | awk -v Name="$Option" '$1 ~ /^-/ {
      n = split($1, Names, ","); for (i = 1; i <= n; i++) if (Names[i] == Name) print }')
    Value=$(_procssdt_options <<<"$Help" | awk -F '\t' -v Name="$Option" '
      { n = split($1, Names, ","); for (i = 1; i <= n; i++) if (Names[i] == Name) print $2 }')
    if [ -n "$Value" ]; then
      local Choices=
      case "$Value" in
        *:\{*\}*) # TEXT:{a,b,c}=default
          Choices=${Value#*\{}
          Choices=${Choices%%\}*}
          Choices=${Choices//,/ } ;;
        *\|*) Choices=${Value//|/ } ;;
      esac
      if [ -n "$Choices" ]; then
        mapfile -t COMPREPLY < <(compgen -W "$Choices" -- "$Current")
        return
      fi
      case "$Option" in
        --fail)
          # The operations of the failable-operations table, as the option's help lists them:
          # "..., AllocatePool EFI_OUT_OF_RESOURCES, ...".
          local Operations
          Operations=$(grep -oE '[A-Z][A-Za-z0-9]+ EFI_[A-Z_]+' <<<"$Line" | awk '{ print $1 ":" }')
          compopt -o nospace 2>/dev/null
          mapfile -t COMPREPLY < <(compgen -W "$Operations" -- "$Current")
          return ;;
        --dir | -d | --ffs-dir | --root)
          compopt -o filenames 2>/dev/null
          mapfile -t COMPREPLY < <(compgen -d -- "$Current")
          return ;;
        --disk)
          # Whole disks and their partitions.
          local Disks=() Block
          for Block in /sys/class/block/*; do
            [ -e "$Block" ] && Disks+=("/dev/${Block##*/}")
          done
          compopt -o filenames 2>/dev/null
          mapfile -t COMPREPLY < <(compgen -W "${Disks[*]}" -- "$Current"; _procssdt_files "$Current")
          return ;;
        --net)
          local Interfaces=() Interface
          for Interface in /sys/class/net/*; do
            [ -e "$Interface" ] && Interfaces+=("${Interface##*/}")
          done
          mapfile -t COMPREPLY < <(compgen -W "${Interfaces[*]}" -- "$Current")
          return ;;
        -b | --bootnum | --msr | --timeout | --max-input-size | --block-size | --attributes | \
          --at-index | -p | --part | --variable-attributes | --guid | --name | --version | \
          -L | --label | --description | --data-text | --data-ucs2 | --data-hex | --path | \
          --loader | -l | --uri | --wait)
          COMPREPLY=()
          return ;;
      esac
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(_procssdt_files "$Current")
      return
    fi
  fi

  if [[ "$Current" == -* ]]; then
    Options=$(_procssdt_options <<<"$Help" | cut -f 1 | tr ',' '\n')
    mapfile -t COMPREPLY < <(compgen -W "$Options" -- "$Current")
    return
  fi
  Commands=$(_procssdt_section "Subcommands:" <<<"$Help" | awk '/^  [a-z]/ { print $1 }')
  # What a positional argument is: boot numbers for the commands that name an entry, files for
  # the commands that read them, the subcommands otherwise.
  case "${Words[*]:1}" in
    "boot delete" | "boot set" | "boot next" | "boot order")
      local Kind=Boot Numbers
      [ -n "$Driver" ] && Kind=Driver
      Numbers=$(_procssdt_boot_numbers "${Dir:-/sys/firmware/efi/efivars}" "$Kind")
      if [ "${Words[*]:1}" = "boot order" ] && [[ "$Current" == *,* ]]; then
        # A list joined by ",": complete its last number.
        local Head=${Current%,*},
        mapfile -t COMPREPLY < <(compgen -P "$Head" -W "$Numbers" -- "${Current##*,}")
      else
        mapfile -t COMPREPLY < <(compgen -W "$Numbers" -- "$Current")
      fi
      return ;;
    "text" | "bytes" | "check" | "locate")
      COMPREPLY=() # a path as hexadecimal or as text
      return ;;
    "")
      if [ "${Tool##*/}" = devpath ]; then
        mapfile -t COMPREPLY < <(compgen -W "$Commands" -- "$Current")
        return
      fi ;;
  esac
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -W "$Commands" -- "$Current"; _procssdt_files "$Current")
}

complete -F _procssdt_complete devpath ssdt-publish
