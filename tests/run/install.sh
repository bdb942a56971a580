# cmake --install into a temporary prefix: the files in their places, the documents' relative links
# resolve inside the install, the installed program runs, the man page formats cleanly, and the bash
# completion completes the long options.
set -u
XUB=$(realpath "$1")
SRC=$(realpath "$2")
BUILD=$(dirname "$XUB")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix

fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; }

[ -x "$PREFIX/bin/xub" ] || fail "bin/xub is not installed as a program"
DOC=share/doc/xub
pairs=(share/man/man1/xub.1:docs/xub.1 share/bash-completion/completions/xub:docs/xub.bash-completion)
for f in README.md LICENSE docs/REFERENCE.md docs/PERFORMANCE.md docs/TESTING.md docs/ARCHITECTURE.md \
         $(cd "$SRC" && ls docs/pictures/*.png); do
    pairs+=("$DOC/$f:$f")
done
for pair in "${pairs[@]}"; do
    installed=${pair%%:*} source=${pair#*:}
    cmp -s "$PREFIX/$installed" "$SRC/$source" || fail "$installed is not $source"
done

# Every relative link of the installed documents ([text](target), anchors aside) names an installed file.
links=0
for md in "$PREFIX/$DOC"/*.md "$PREFIX/$DOC"/docs/*.md; do
    while IFS= read -r target; do
        target=${target%%#*}
        case $target in ''|*://*|mailto:*) continue ;; esac
        links=$((links + 1))
        [ -e "$(dirname "$md")/$target" ] || fail "${md#"$PREFIX/"}: link to $target, not installed"
    done < <(grep -o '\]([^) ]*' "$md" | cut -c3-)
done
[ "$links" -ge 5 ] || fail "only $links relative links found in the installed documents"

# The installed binary, run from elsewhere.
cd "$WORK" || exit 1
version=$("$PREFIX/bin/xub" --version < /dev/null)
[ $? = 0 ] || fail "installed xub --version: exit status not 0"
[ "$(printf '%s\n' "$version" | head -n 1)" = "xub 1.11" ] || fail "installed xub --version: $version"
grep -qxF "Copyright (c) 2026 the xub authors." <<< "$version" || fail "installed xub --version: no copyright"

# The man page: no groff warnings, and man finds it under the prefix.
if groff --version > /dev/null 2>&1; then
    warnings=$(groff -K utf8 -t -man -Tutf8 -ww "$PREFIX/share/man/man1/xub.1" 2>&1 > /dev/null)
    [ -z "$warnings" ] || fail "groff warnings: $warnings"
fi
if man --version > /dev/null 2>&1; then
    page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -M "$PREFIX/share/man" xub 2> "$WORK/man.err" < /dev/null)
    [ $? = 0 ] || fail "man -M PREFIX xub: $(cat "$WORK/man.err")"
    grep -qF -- '--as-of=last' <<< "$page" || fail "the man page lacks --as-of=last"
    grep -qF 'オプションエラー' <<< "$page" || fail "the man page lost its Japanese texts"
    tr -s ' ' <<< "$page" | grep -qF 'Copyright (c) 2026 the xub authors' || fail "the man page has no copyright"
    grep -q '^REPORTING BUGS' <<< "$page" || fail "the man page has no REPORTING BUGS section"
fi

# The completion: sourced without a word, and each word up to the cursor completed.
completion=$PREFIX/share/bash-completion/completions/xub
complete_word() {
    bash --norc --noprofile -c '
        set -u
        source "$1" || exit 1
        COMP_LINE=$2 COMP_POINT=${#2}
        read -r -a COMP_WORDS <<< "$2"
        COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
        _xub xub
        printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$1"
}
out=$(bash --norc --noprofile -c 'set -u; source "$1" && complete -p xub' _ "$completion" 2>&1)
[ "$out" = "complete -o bashdefault -o default -F _xub xub" ] || fail "sourcing the completion: $out"
while IFS='|' read -r line expected; do
    got=$(complete_word "$line" 2>&1 | paste -sd ' ')
    [ "$got" = "$expected" ] || fail "completing '$line': '$got', expected '$expected'"
done <<'CASES'
xub --as|--as-of=
xub --as-of=|last
xub -K3 --as-of=l|last
xub --u|--utf8
xub --|--as-of= --utf8 --sjis --png= --keys= --window --chart= --help --version --csv --csv= --json --json= --compare
xub --ch|--chart=
xub --keys=down,pg|down,pgdn down,pgup
xub -P|-P0 -P1 -P2 -P3
xub -K3 -?|-? -?0
xub --nothing|
CASES

echo "install: all checks passed"
