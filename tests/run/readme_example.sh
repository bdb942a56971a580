# The README's example report: its command run on the sample logs gives every line it shows.
set -u
XUB=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$WORK" || exit 1
cp -r "$SRC/examples" .

# The first console block: "$ xub ARGS", then lines of its output ("…" stands for lines left out).
block=$(awk '/^```console$/ { on = 1; next } on && /^```$/ { exit } on' "$SRC/README.md")
cmd=$(head -n 1 <<< "$block")
[[ $cmd == '$ xub '* ]] || fail "README: no example command: '$cmd'"
read -r -a args <<< "${cmd#'$ xub '}"
"$XUB" --utf8 "${args[@]}" < /dev/null > report.txt 2> /dev/null || fail "$cmd: status"
sed 's/ *$//' report.txt > report.trimmed

shown=0
while IFS= read -r line; do
    if [ -z "$line" ] || [ "$line" = "…" ]; then continue; fi
    grep -qxF -- "$line" report.trimmed || fail "README example line not in the report: '$line'"
    shown=$((shown + 1))
done < <(tail -n +2 <<< "$block")
[ "$shown" -ge 5 ] || fail "README example: only $shown lines"
echo "readme_example: all checks passed"
