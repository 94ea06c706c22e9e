#!/bin/bash
# SPDX-License-Identifier: MIT
# manual_page_test.sh PROGRAM MANUAL_PAGE README
# The manual page names every option, variable and file `PROGRAM --help`
# names, and every key of the key list (the README's table, which a unit test
# holds to the F1 list), each as an entry of its own section.
set -u
program=$1 page=$2 readme=$3
fail() { echo "FAIL: $*"; exit 1; }
command -v groff > /dev/null || { echo "no groff: skipped"; exit 77; }

# Plain ASCII, wide lines and no hyphenation, so every entry is one line.
text=$(groff -man -Tascii -rLL=250n -rHY=0 "$page" 2> /dev/null | col -bx) || fail "groff failed"
help=$("$program" --help) || fail "$program --help failed"

# The lines of a section of the rendered page, leading blanks removed.
section() { awk -v s="$1" '/^[A-Z][A-Z ]*$/ { on = ($0 == s); next } on { sub(/^ +/, ""); print }' <<< "$text"; }
# The names of a section of --help: what comes before the column of help.
help_names() {
    awk -v s="$1:" '/^[A-Z][a-z]*:$/ { on = ($0 == s); next } /^$/ { on = 0 }
        on && /^  [^ ]/ { sub(/^  /, ""); sub(/  .*/, ""); print }' <<< "$help"
}

missing=
check() { # SECTION NAMES...
    local entries
    entries=$(section "$1")
    shift
    for name in "$@"; do
        # An entry is the name alone on its line, or the name and its text.
        grep -q -- "^$(sed 's/[][\.*^$]/\\&/g' <<< "$name")\( \|\$\)" <<< "$entries" \
            || missing+="  $name"$'\n'
    done
}
mapfile -t options < <(help_names Options)
mapfile -t environment < <(help_names Environment)
mapfile -t files < <(help_names Files)
mapfile -t keys < <(sed -n '/^| key | action |$/,/^$/p' "$readme" | sed -n 's/^| \(.*\) | .* |$/\1/p' | grep -v '^key$\|^---')
[ "${#options[@]}" -ge 5 ] && [ "${#environment[@]}" -ge 3 ] && [ "${#files[@]}" -ge 4 ] \
    && [ "${#keys[@]}" -ge 10 ] || fail "could not read the help and the key table"
check OPTIONS "${options[@]}"
check ENVIRONMENT "${environment[@]}"
check FILES "${files[@]}"
check KEYS "${keys[@]}"
[ -z "$missing" ] || fail "the manual page lacks:"$'\n'"$missing"
grep -q "^DREKMOR(6)" <<< "$text" || fail "no page DREKMOR(6)"
echo "the manual page has ${#options[@]} options, ${#environment[@]} variables, ${#files[@]} files and ${#keys[@]} keys"
