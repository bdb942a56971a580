# A log large enough to be read by several threads gives the same report and XUB.DAT as
# the same run held to one processor, which reads it line by line.
set -u
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
XUB=$(realpath "$1")
SRC=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
command -v faketime >/dev/null || fail "faketime is not installed (.ci/run installs it)"
command -v taskset >/dev/null || fail "taskset is not installed"
[ "$(nproc)" -ge 2 ] || echo "note: one processor only, both runs read line by line"
cd "$WORK" || exit 1

# About 4 MB: the sample logs' lines in turn, their layouts mixed, headings and a long line.
cat "$SRC"/examples/WTERM.TEL "$SRC"/examples/KT.TEL "$SRC"/examples/PHONE.TXT > one.txt
: > BIG.TEL
for _ in $(seq 1 110); do cat one.txt one.txt one.txt one.txt; printf '%0150d\r\n' 0; done >> BIG.TEL
LC_ALL=C awk 'NR % 3 == 0 { print; next } { lines[NR] = $0 } END { for (i in lines) print lines[i] }' BIG.TEL > MIXED.TEL
[ "$(stat -c %s BIG.TEL)" -gt 3000000 ] || fail "test log too small: $(stat -c %s BIG.TEL)"

. "$SRC/tests/run/fake_clock.inc"
at() { fake_clock '@2026-12-20 12:00:00' "$@"; }
for log in BIG.TEL MIXED.TEL; do
    for opts in "" "-K3" "-C3,13,,24 -F4 -F9" "-K3 -T0,42,NIFTY-Serve -T1,42,PC-VAN" "-M20 -S260301"; do
        # shellcheck disable=SC2086
        at "$XUB" $opts -P0 "$log" < /dev/null > threads.txt 2>/dev/null || fail "$log $opts: status"
        cp XUB.DAT threads.dat
        # shellcheck disable=SC2086
        at taskset -c 0 "$XUB" $opts -P0 "$log" < /dev/null > lines.txt 2>/dev/null || fail "$log $opts: status on one processor"
        cmp -s threads.txt lines.txt || fail "$log $opts: reports differ"
        cmp -s threads.dat XUB.DAT || fail "$log $opts: XUB.DAT differs"
        grep -q . threads.txt || fail "$log $opts: empty report"
    done
done
echo "threaded reading: same reports"
