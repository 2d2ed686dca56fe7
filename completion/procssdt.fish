# fish completion for devpath and ssdt-publish, installed as devpath.fish and ssdt-publish.fish
# under share/fish/vendor_completions.d, where fish looks on a tool's first completion. As in the
# bash completion, subcommands, options, their descriptions and values are read from the tool's
# --help of the command being completed, so that the completion cannot drift from the program.
# Boot numbers come from --dir or the efivarfs mount, each with its label as devpath boot lists
# it; disks and partitions from /sys/class/block, network interfaces from /sys/class/net.

# The --help of the command named by the words $argv (tool first) as records, one a line, fields
# apart by a tab: "option<TAB>-d,--dir<TAB>TEXT=...<TAB>description", the value empty for a flag,
# and "command<TAB>boot<TAB>description". A description runs from column 31 of its option's line,
# or fills the next line when the option's names and value reach that column.
function __procssdt_records
    $argv --help 2>/dev/null | awk '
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
end

# The value the option named $argv[1] takes in the records $argv[2..] ("TEXT", "intel|amd|host"),
# an empty line for a flag; status 1 when no option there has that name.
function __procssdt_option_value --argument-names name
    for record in $argv[2..-1]
        set -l fields (string split \t -- $record)
        test "$fields[1]" = option; or continue
        if contains -- $name (string split , -- $fields[2])
            echo $fields[3]
            return 0
        end
    end
    return 1
end

# The entries of kind $argv[2] (Boot, Driver) in folder $argv[1] as "number<TAB>label", the label
# as the tool $argv[3] lists the entry (none for an entry it cannot read).
function __procssdt_boot_numbers --argument-names dir kind tool
    set -l pattern '^'$kind'([0-9A-Fa-f]{4})-8be4df61-93ca-11d2-aa0d-00e098032b8c$'
    set -l files $dir/$kind*
    set -l numbers (string replace -r -- '.*/' '' $files | string replace -rf -- $pattern '$1')
    set -q numbers[1]; or return
    set -l listed '^'$kind'([0-9A-Fa-f]{4})[* ] ([^\t]*).*'
    set -l labels ($tool boot --dir $dir 2>/dev/null | string replace -rf -- $listed '$1\t$2')
    for number in $numbers
        set -l label (string match -- $number\t'*' $labels)
        if set -q label[1]
            echo $label[1]
        else
            echo $number
        end
    end
end

# Files and folders named by the word $argv[1], completed by fish itself: no command has that
# name, so fish falls back on paths.
function __procssdt_files --argument-names word
    complete -C"__procssdt_no_such_command $word"
end

# The network interfaces of this machine.
function __procssdt_interfaces
    for interface in /sys/class/net/*
        printf '%s\tnetwork interface\n' (string replace -r -- '.*/' '' $interface)
    end
end

# The values of option $argv[1], whose value in --help is $argv[2], for the word $argv[3] under
# the cursor in the command of the words $argv[4..].
function __procssdt_values --argument-names option value current
    set -l words $argv[4..-1]
    set -l choices
    if string match -qr -- ':\{' $value # TEXT:{a,b,c}=default
        set choices (string replace -r -- '.*:\{([^}]*)\}.*' '$1' $value | string split ,)
    else if string match -q -- '*|*' $value
        set choices (string split '|' -- $value)
    end
    if set -q choices[1]
        printf '%s\n' $choices
        return
    end
    switch $option
        case --fail
            # The operations of its help, "..., AllocatePool EFI_OUT_OF_RESOURCES, ...", each with
            # the status it fails with unless one is named.
            $words --help 2>/dev/null | string match -- '*--fail *' |
                string match -ar -- '[A-Z][A-Za-z0-9]+ EFI_[A-Z_]+' | string replace ' ' :\t
        case -d --dir --ffs-dir --root
            __fish_complete_directories $current
        case --disk
            for block in /sys/class/block/*
                if test -e $block/partition
                    printf '%s\tpartition\n' (string replace -r -- '.*/' /dev/ $block)
                else
                    printf '%s\tdisk\n' (string replace -r -- '.*/' /dev/ $block)
                end
            end
            __procssdt_files $current
        case --net
            __procssdt_interfaces
        case -b --bootnum --msr --timeout --max-input-size --block-size --attributes --at-index -p \
            --part --variable-attributes --guid --name --version -L --label --description \
            --data-text --data-ucs2 --data-hex --path --loader -l --uri --wait
            # A number or a text of the user's.
        case '*'
            __procssdt_files $current
    end
end

function __procssdt_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l words $tokens[1]
    set -l records (__procssdt_records $words)
    set -l dir /sys/firmware/efi/efivars
    set -l kind Boot
    # The command named so far: the subcommand words before the cursor, options and their values
    # stepped over.
    set -l index 2
    while test $index -le (count $tokens)
        set -l word $tokens[$index]
        set index (math $index + 1)
        switch $word
            case -d --dir
                set -q tokens[$index]; and set dir $tokens[$index]
            case '--dir=*'
                set dir (string replace -- --dir= '' $word)
            case --driver
                set kind Driver
        end
        if string match -q -- '-*' $word
            set -l value (__procssdt_option_value $word $records)
            test -n "$value"; and set index (math $index + 1)
            continue
        end
        if contains -- $word (string replace -rf -- '^command\t([^\t]*).*' '$1' $records)
            set -a words $word
            set records (__procssdt_records $words)
        end
    end

    # The value of an option: "--dir=X" under the cursor, or the option before it.
    set -l option
    set -l prefix
    if string match -qr -- '^--[^=]+=' $current
        set option (string replace -r -- '=.*' '' $current)
        set prefix $option=
        set current (string replace -r -- '^[^=]*=' '' $current)
    else if test (count $tokens) -ge 2
        set option $tokens[-1]
    end
    if string match -q -- '-*' $option
        set -l value (__procssdt_option_value $option $records)
        if test -n "$value"
            __procssdt_values $option $value $current $words | string replace -r -- "^" "$prefix"
            return
        end
    end

    if string match -q -- '-*' $current
        for record in $records
            set -l fields (string split \t -- $record)
            test "$fields[1]" = option; or continue
            for name in (string split , -- $fields[2])
                printf '%s\t%s\n' $name $fields[4]
            end
        end
        return
    end
    set -l commands (string replace -rf -- '^command\t' '' $records)
    # What a positional argument is: boot numbers for the commands that name an entry, nothing
    # for a path text, the subcommands and files otherwise.
    switch "$words[2..-1]"
        case 'boot delete' 'boot set' 'boot next' 'boot order' locate
            set -l head
            if test "$words[2..-1]" = 'boot order'
                # A list joined by ",": complete its last number.
                set head (string match -r -- '.*,' $current)
            end
            __procssdt_boot_numbers $dir $kind $words[1] | string replace -r -- '^' "$head"
            return
        case text bytes check
            return
        case device
            __procssdt_interfaces
        case ''
            if test (string replace -r -- '.*/' '' $words[1]) = devpath
                printf '%s\n' $commands
                return
            end
    end
    printf '%s\n' $commands
    __procssdt_files $current
end

complete -c devpath -f -a '(__procssdt_complete)'
complete -c ssdt-publish -f -a '(__procssdt_complete)'
