# The viewer's pop-up windows in a real terminal, in both layouts: each opens with its key
# at its place, the clock keeps running and the title bar stays while it waits, the key
# that closes it does nothing else; the name marquee's speed keys; the crowded settings.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log

# at ROW COL TEXT: TEXT is on screen row ROW from display column COL on.
at() {
  local line prefix
  line=$(row "$1")
  [[ "$line" == *"$3"* ]] || return 1
  prefix=${line%%"$3"*}
  [ "$(printf '%s' "$prefix" | LC_ALL=C.UTF-8 wc -L)" -eq $(($2 - 1)) ]
}
wait_at() {
  for ((i = 0; i < 50; i++)); do
    at "$1" "$2" "$3" && return 0
    sleep 0.1
  done
  fail "'$3' never showed at row $1, column $2 (row $1: '$(row "$1")')"
}
countdown() { row "$1" | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' | head -n 1; }
# The narrow layout's analog clock, with its colours.
clock_face() { T capture-pane -e -p -t 0 -S 6 -E 10 2>/dev/null; }
key() { case $1 in ?) T send-keys -t 0 -l "$1" ;; *) T send-keys -t 0 "$1" ;; esac; }

# A window's first text cell is at viewer (row + 1, col + 1); a probe is line LINE of its
# table, found LEAD cells into the line; probes hold no blanks, which show the graphics
# behind them (the narrow layout's erased frames stay in colour 2). Columns: key, title bar first, line, lead, text,
# then row and col wide, row and col narrow.
windows=(
  "End;yes;2;3;入力キー;5;17;3;5"
  "p;no;2;0;【項目】;3;14;2;3"
  "Q;yes;0;17;作者;5;17;3;5"
  "i;yes;0;21;オプション設定状況;2;11;2;1"
)

# The layouts: options, origin row and column, the countdown's row, faketime's speed.
for layout in "-P1|0|0|24|" "-P2|3|13|13|30"; do
  IFS='|' read -r option oy ox cd_row speed <<< "$layout"
  FAKE_SPEED=$speed start_xub 80 25 "$option"
  wait_for $((oy + 2)) " 2026.01 "
  key k
  wait_for $((oy + 2)) " 2025.12 "
  for w in "${windows[@]}"; do
    IFS=';' read -r k title line lead probe wrow wcol nrow ncol <<< "$w"
    if [ "$option" = -P1 ]; then r=$wrow c=$wcol; else r=$nrow c=$ncol; fi
    trow=$((oy + r + 1 + line)) tcol=$((ox + c + 1 + lead))
    key "$k"
    wait_at $trow $tcol "$probe"

    # While the window waits, the countdown (and the narrow clock) runs and the title bar stays.
    first=$(countdown $cd_row)
    face=$(clock_face)
    sleep 1.2
    [ "$(countdown $cd_row)" != "$first" ] || fail "$option $k: the countdown stood still at $first"
    if [ -n "$speed" ]; then
      # A hand over the face's filled parts changes only colours, and some positions of the
      # second hand show no change at all; watch for a few fast-clock seconds.
      for ((i = 0; i < 30; i++)); do
        [ "$(clock_face)" != "$face" ] && break
        sleep 0.1
      done
      [ "$(clock_face)" != "$face" ] || fail "$option $k: the analog clock stood still"
    fi
    if [ "$title" = yes ]; then
      row $((oy + 1)) | grep -qF "テレホーダイ損得計算" || fail "$option $k: the title bar did not stay"
    else
      row $((oy + 1)) | grep -qF "年 月" || fail "$option $k: the column header is gone"
    fi

    # The closing key is taken by the window: j would scroll, I would open the settings.
    closing=j
    [ "$k" = End ] && closing=I
    key $closing
    wait_for $((oy + 1)) "年 月"
    sleep 0.4
    at $trow $tcol "$probe" && fail "$option $k: the window is still open"
    screen | grep -qF "オプション設定状況" && fail "$option $k: the closing key opened the settings"
    at $((oy + 2)) $((ox + 2)) "2025.12" || fail "$option $k: the closing key scrolled the rows"
  done
  key Escape
  wait_exit 0
done

# The marquee: the letters change colour once a step, a sixth of a second at first; up
# makes the steps longer, down shorter; another key closes it.

# rate SECONDS: colour changes of the name's row per ten seconds, sampled for that long.
now_ms() { local t=${EPOCHREALTIME/[.,]/}; echo $((t / 1000)); }
rate() {
  local n=0 last now start end
  start=$(now_ms)
  end=$((start + $1 * 1000))
  last=$(T capture-pane -e -p -t 0 -S 12 -E 12)
  while [ "$(now_ms)" -lt "$end" ]; do
    sleep 0.03
    now=$(T capture-pane -e -p -t 0 -S 12 -E 12)
    [ "$now" != "$last" ] && n=$((n + 1))
    last=$now
  done
  echo $((n * 10000 / ($(now_ms) - start)))
}

start_xub 80 25
wait_for 2 " 2026.01 "
key '?'
wait_at 13 31 "ピロルちゃんVer.1.11"
first=$(countdown 24)
start=$(rate 2)
[ "$(countdown 24)" != "$first" ] || fail "the countdown stood still in the marquee"
for ((i = 0; i < 6; i++)); do key Up; done
sleep 2
slow=$(rate 2)
for ((i = 0; i < 12; i++)); do key Down; done
sleep 2.5
fast=$(rate 2)
echo "marquee steps per ten seconds: $start at first, $slow after up, $fast after down"
[ "$start" -ge 45 ] && [ "$start" -le 75 ] || fail "the marquee took $start steps in ten seconds at first, not about 60"
[ "$slow" -lt "$start" ] || fail "up did not slow the marquee ($start, then $slow steps)"
[ "$fast" -gt "$start" ] || fail "down did not speed the marquee up ($start, then $slow, then $fast steps)"
key x
wait_for 2 " 2026.01 "
sleep 0.3
screen | grep -qF "ピロルちゃん" && fail "the marquee did not close"
key Escape
wait_exit 0

# Three access points, ten formats and ten files make a 20th line: the window shows 19 and
# the run goes on.
files=""
for i in 1 2 3 4 5 6 7 8 9; do
  cp "$WORK/WTERM.TEL" "$WORK/LOG$i.TEL"
  files="$files LOG$i.TEL"
done
crowd="-K4 WTERM.TEL$files -T1,47,A -T0,34,B -T0,20,C -F1 -F2 -F3 -F4 -F5 -F6 -F7 -F8 -F9 -C3,13,,24"
for layout in "-P1|0|0|11" "-P2|3|13|1"; do
  IFS='|' read -r option oy ox c <<< "$layout"
  start_xub 80 25 $crowd "$option"
  wait_for $((oy + 2)) " 2026.01 "
  key I
  wait_at $((oy + 6)) $((ox + c + 2)) "《電話番号指定"
  row $((oy + 6)) | grep -qF "47 桁目から A             (市内)" || fail "$option: A is not local"
  row $((oy + 7)) | grep -qF "34 桁目から B             (隣接)" || fail "$option: B is not adjacent"
  row $((oy + 21)) | grep -qF "LOG6.TEL                      LOG7.TEL" || fail "$option: the 19th line is not files 7 and 8"
  screen | grep -qF "LOG8.TEL" && fail "$option: a 20th line was shown"
  key Escape
  wait_for $((oy + 1)) "年 月"
  sleep 0.3
  [ -s "$WORK/exit.txt" ] && fail "$option: the run ended with the window"
  key Escape
  wait_exit 0
done
echo "PASS tmux_windows"
