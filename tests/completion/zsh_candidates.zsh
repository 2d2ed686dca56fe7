# zsh -f zsh_candidates.zsh FPATH_DIR LINES: completes each line of the file LINES (the cursor at
# its end) in an interactive zsh whose fpath starts with FPATH_DIR, and prints for each
# "case<TAB>LINE", then one "candidate<TAB>description" a line, then "end". zsh completes only
# inside its line editor, so the shell runs on a pseudo-terminal (zpty) and types its lines itself
# from zle-line-init; compadd is wrapped to note what each call adds (as inserted: the hidden
# prefixes before the word) before adding it.
zmodload zsh/zpty || { print -u2 "zsh_candidates: no zpty module"; exit 2 }
FpathDir=${1:A} Lines=${2:A}
Home=$(mktemp -d) || exit 2
trap 'rm -rf -- $Home' EXIT
Out=$Home/candidates

cat >$Home/.zshrc <<EOF
fpath=(${(q)FpathDir} \$fpath)
autoload -Uz compinit && compinit -u -D
# Each match with its own description line, not those sharing one gathered on a line.
zstyle ':completion:*' list-grouped false
# compadd called with -O, -A or -D asks which words match and adds none: such calls pass through.
compadd() {
  if (( \${@[(I)-[OAD]*]} )); then
    builtin compadd "\$@"
    return
  fi
  local -a Matches Words Displays
  local Word Index Prefix=\$IPREFIX Description
  builtin compadd -O Matches "\$@"
  (( \${@[(I)-p]} )) && Prefix+=\${@[\${@[(i)-p]} + 1]}
  (( \${@[(I)-P]} )) && Prefix+=\${@[\${@[(i)-P]} + 1]}
  if (( \${@[(I)-a]} && \${@[(I)-d]} )); then
    Words=("\${(@P)\${@[\${@[(i)-a]} + 1]}}")
    Displays=("\${(@P)\${@[\${@[(i)-d]} + 1]}}")
  fi
  for Word in \$Matches; do
    [[ -n \$Word ]] || continue
    Index=\${Words[(ie)\$Word]}
    Description=\${Displays[Index]}
    [[ \$Description == *' -- '* ]] && Description=\${Description#* -- } || Description=
    print -r -- "\$Prefix\$Word"\$'\t'"\$Description" >>${(q)Out}
  done
  builtin compadd "\$@"
}
zle-line-init() {
  local Line
  for Line in "\${(@f)\$(<${(q)Lines})}"; do
    print -r -- "case"\$'\t'"\$Line" >>${(q)Out}
    BUFFER=\$Line
    CURSOR=\$#BUFFER
    zle complete-word
    print -r -- end >>${(q)Out}
  done
  print -r -- zsh_candidates-done
  exit
}
zle -N zle-line-init
EOF

# Read until the shell says it is done, or ends; what its terminal showed is printed when it did
# not answer every line.
zpty Shell "trap - EXIT; ZDOTDIR=${(q)Home} exec zsh -d -i"
zpty -r -m Shell Screen '*zsh_candidates-done*'
zpty -d Shell
if [[ ! -f $Out || $(grep -c '^end$' $Out) -ne $(wc -l <$Lines) ]]; then
  print -u2 -r -- "zsh_candidates: zsh did not complete every line; its terminal showed:"
  print -u2 -r -- "$Screen"
  exit 1
fi
cat $Out
