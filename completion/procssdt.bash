# bash completion for devpath and ssdt-publish, installed as both names under
# share/bash-completion/completions. Every subcommand, option and option value is asked of the
# tool itself (its --help of the command being completed), so that the completion cannot drift
# from the program: --dialect and --style words, --cpu values, --fail operation names. Boot
# numbers come from --dir, or the efivarfs mount; disks and partitions from /sys/class/block,
# network interfaces from /sys/class/net.

# The --help of the command named by the words "$@" (tool first) as records, one a line, fields
# apart by a tab: "option<TAB>-d,--dir<TAB>TEXT=...<TAB>description", the value empty for a flag,
# and "command<TAB>boot<TAB>description". A description runs from column 31 of its option's line,
# or fills the next line when the option's names and value reach that column. The zsh and fish
# completions read --help with the same program.
_procssdt_records() {
  "$@" --help 2>/dev/null | awk '
    function shorten(Text, Cut) {
      sub(/^ +/, "", Text)
      if ((Cut = index(Text, "; ")) > 0) Text = substr(Text, 1, Cut - 1)
      if (length(Text) > 60) {
        Text = substr(Text, 1, 57)
        sub(/ [^ ]*$/, "", Text)
        Text = Text "..."
      }
      return Text
    }
    function flush(Head, Description, Count, Fields, Value) {
      if (Pending == "") return
      Count = split(Head, Fields, " ")
      Value = Fields[2]
      if (Value == "Excludes:" || Value == "Needs:" || Value == "REQUIRED") Value = ""
      if (Section == "Options:")
        print "option\t" Fields[1] "\t" Value "\t" shorten(Description)
      else print "command\t" Fields[1] "\t" shorten(Description)
      Pending = ""
    }
    Pending != "" && /^                              [^ ]/ { flush(Pending, $0); next }
    Pending != "" { flush(substr(Pending, 1, 30), substr(Pending, 31)) }
    /^$/ { Section = ""; next }
    /^[A-Z][A-Za-z]*:$/ { Section = $0; next }
    Section == "Options:" && /^  -/ || Section == "Subcommands:" && /^  [a-z]/ { Pending = $0 }
    END { if (Pending != "") flush(substr(Pending, 1, 30), substr(Pending, 31)) }'
}

# The value the option Name takes in the records on standard input ("TEXT", "intel|amd|host"),
# nothing for a flag or an option not there.
_procssdt_option_value() {
  awk -F '\t' -v Name="$1" '$1 == "option" {
    n = split($2, Names, ","); for (i = 1; i <= n; i++) if (Names[i] == Name) print $3 }'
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

# The network interfaces of this machine.
_procssdt_interfaces() {
  local Interface
  for Interface in /sys/class/net/*; do
    [ -e "$Interface" ] && printf '%s\n' "${Interface##*/}"
  done
}

# Files named by the word under the cursor; the caller shows them as file names (a "/" after a
# folder) with compopt -o filenames, which only the completion function's own shell can set.
_procssdt_files() {
  compgen -f -- "$1"
}

_procssdt_complete() {
  local Current=${COMP_WORDS[COMP_CWORD]} Tool=${COMP_WORDS[0]}
  local Words=("$Tool") Records Commands Index Word Option Value Dir='' Driver=''
  # The command named so far: the subcommand words before the cursor, options and their values
  # stepped over.
  Records=$(_procssdt_records "${Words[@]}")
  for ((Index = 1; Index < COMP_CWORD; Index++)); do
    Word=${COMP_WORDS[Index]}
    case "$Word" in
      --dir | -d)
        Dir=${COMP_WORDS[Index + 1]:-}
        [ "$Dir" = "=" ] && Dir=${COMP_WORDS[Index + 2]:-} ;;
      --driver) Driver=1 ;;
    esac
    if [[ "$Word" == -* ]]; then
      Value=$(_procssdt_option_value "$Word" <<<"$Records")
      [ -n "$Value" ] && ((Index++))
      continue
    fi
    if awk -F '\t' '$1 == "command" { print $2 }' <<<"$Records" | grep -qxF -- "$Word"; then
      Words+=("$Word")
      Records=$(_procssdt_records "${Words[@]}")
    fi
  done

  # The value of the option before the cursor ("--dir=X" arrives as "--dir" "=" "X", and
  # "--dir=" as "--dir" "=", the value to complete then empty).
  Option=${COMP_WORDS[COMP_CWORD - 1]:-}
  if [ "$Current" = "=" ]; then
    Current=
  elif [ "$Option" = "=" ] && [ "$COMP_CWORD" -ge 2 ]; then
    Option=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  if [[ "$Option" == -* ]]; then
    Value=$(_procssdt_option_value "$Option" <<<"$Records")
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
          Operations=$("${Words[@]}" --help 2>/dev/null | grep -e '--fail ' |
            grep -oE '[A-Z][A-Za-z0-9]+ EFI_[A-Z_]+' | awk '{ print $1 ":" }')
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
          mapfile -t COMPREPLY < <(
            compgen -W "${Disks[*]}" -- "$Current"
            _procssdt_files "$Current"
          )
          return ;;
        --net)
          mapfile -t COMPREPLY < <(compgen -W "$(_procssdt_interfaces)" -- "$Current")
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
    mapfile -t COMPREPLY < <(compgen -W "$(awk -F '\t' '$1 == "option" { print $2 }' <<<"$Records" |
      tr ',' '\n')" -- "$Current")
    return
  fi
  Commands=$(awk -F '\t' '$1 == "command" { print $2 }' <<<"$Records")
  # What a positional argument is: boot numbers for the commands that name an entry, nothing
  # for a path text, the subcommands and files otherwise.
  case "${Words[*]:1}" in
    "boot delete" | "boot set" | "boot next" | "boot order" | "locate")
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
    "text" | "bytes" | "check")
      COMPREPLY=() # a path as hexadecimal or as text
      return ;;
    "device")
      # A disk, partition, file or folder, or a network interface.
      Commands=$(_procssdt_interfaces) ;;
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
