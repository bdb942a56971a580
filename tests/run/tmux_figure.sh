# What the user sees of the progress display and the figure in a real terminal: the bars, the
# progress box and the calculation figure while a slow log is read, the countdown's first
# frame, the celebration after a month has paid off, the dance (key T), and the add-in layout
# leaving the shell's cursor where it was.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
export LC_ALL=C.UTF-8

# The words of the poses 0-7 as they appear in the terminal (large and small figure).
LARGE=(計算中 シャンシャン ほいほいほい それそれ よいよい "んと.." "とぉ.." やったね)
SMALL=(計算中 ｼｬﾝｼｬﾝ ほいほい それそれ よいよい "んと" "ええ" やったね)

# word TEXT WORDS...: the index of the first word found in TEXT, or "-".
word() {
  local text=$1 i=0
  shift
  for w in "$@"; do
    [[ "$text" == *"$w"* ]] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -
}

# ticks N COUNTDOWN_ROW WORD_ROW WORDS...: samples the screen until N countdown frames have
# been seen and prints, for each, the word that stood with it.
ticks() {
  local n=$1 crow=$2 wrow=$3
  shift 3
  local last="" words=() scr cd w
  for ((i = 0; i < 600; i++)); do
    scr=$(screen)
    cd=$(sed -n "${crow}p" <<< "$scr" | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
    w=$(word "$(sed -n "${wrow}p" <<< "$scr")" "$@")
    if [ -n "$cd" ] && [ "$cd" != "$last" ]; then
      [ ${#words[@]} -ge "$n" ] && break
      words+=("$w")
      last=$cd
    elif [ -n "$cd" ]; then
      words[${#words[@]} - 1]=$w
    fi
    sleep 0.03
  done
  echo "${words[*]}"
}

secs() { local IFS=:; set -- $1; echo $((10#$1 * 3600 + 10#$2 * 60 + 10#$3)); }

# feed SECONDS_PER_LINE: writes to the pipe WTERM.TEL a call a month from January 2026 on, one
# line at a time, and then closes it; FEED is the writer's process id.
feed() {
  (
    exec > "$WORK/WTERM.TEL"
    printf '; WTERM\r\n\r\n'
    for k in 1 2 3 4 5 6 7 8; do
      sleep "$1"
      printf '2026/%02d/10  23:10:00   00:%02d:00     1  : NIFTY-Serve\r\n' "$k" "$k"
    done
  ) &
  FEED=$!
}

# While the log is read: the bars, then the box, and one figure frame (or, with -_, one a second).
# args | bar row | bar text | status text (row 24) | box row | figure word row | moves | seconds per line
cases=(
  "|1|テレホーダイ損得計算|'26/12/20現在|6|15|no|0.3"
  "-_|1|適用時間     /   通話時間|'26/12/20現在|-|15|yes|0.3"
  "-P2|4|テレホーダイ損得計算||9|18|no|0.2"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args bar_row bar_text status box_row fig_row moves pace <<< "$c"
  rm -f "$WORK/WTERM.TEL" "$WORK/XUB.DAT" "$WORK/raw.out"
  mkfifo "$WORK/WTERM.TEL"  # xub waits for a writer when it opens the log
  start_xub 80 25 $args
  wait_for "$bar_row" "$bar_text"
  [ -z "$status" ] || wait_for 24 "$status"
  T pipe-pane -o -t 0 "cat >> '$WORK/raw.out'"
  feed "$pace"
  if [ "$box_row" != - ]; then
    wait_for "$box_row" "計算中です"
    wait_for $((box_row + 2)) "ちょっと待ってネ!"
  fi
  seen=()
  while kill -0 "$FEED" 2>/dev/null; do
    w=$(word "$(row "$fig_row")" "${LARGE[@]}")
    [ "$w" = - ] || [[ " ${seen[*]} " == *" $w "* ]] || seen+=("$w")
    sleep 0.05
  done
  [ ${#seen[@]} -ge 1 ] || fail "[$args] no figure while the log was read"
  if [ "$moves" = yes ]; then
    [ ${#seen[@]} -ge 2 ] || fail "[$args] the figure did not move while the log was read: ${seen[*]}"
  else
    [ ${#seen[@]} -eq 1 ] || fail "[$args] the figure moved without -_: ${seen[*]}"
  fi
  if [ "$args" = -P2 ]; then
    wait_for 13 ":"
  else
    wait_for 24 "照れ時間まであと"
  fi
  # The first countdown frame shows the viewer's start, not the time the log was opened (the
  # log took over two seconds here), and never the message of the discount window.
  if [ -z "$args" ]; then
    for ((i = 0; i < 10; i++)); do
      first=$(grep -ao '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' "$WORK/raw.out" | head -1)
      [ -n "$first" ] && break
      sleep 0.1
    done
    [ -n "$first" ] || fail "no countdown frame in the terminal's output"
    for ((i = 0; i < 30; i++)); do
      now=$(row 24 | grep -o '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]')
      [ "$now" != "$first" ] && break
      sleep 0.1
    done
    d=$(($(secs "$first") - $(secs "$now")))
    [ "$d" -ge 1 ] && [ "$d" -le 2 ] || fail "first countdown frame $first, the next $now"
  fi
  grep -aqF "照れ時間です" "$WORK/raw.out" && fail "[$args] the discount window's message was shown at 12:34"
  T send-keys -t 0 Escape
  wait_exit 0
done

# The celebration, when the current month has paid off since the last run (XUB.DAT: version
# 1.11, frame, 0 window units). Two nights of calls in December 2026: 240 units, 2400 yen.
rm -f "$WORK/WTERM.TEL"
{
  printf '; WTERM\r\n\r\n'
  printf '2026/12/%s  23:00:00   08:00:00     1  : NIFTY-Serve\r\n' 10 11
} > "$WORK/WTERM.TEL"

# The wide layout plays the seven ticks, then stops; T then starts the dance, and T twice
# repeats the next pose once. The clock runs twice as fast.
printf '1.11\r\n0018,0000\r\n' > "$WORK/XUB.DAT"
FAKE_SPEED=2 start_xub 80 25
wait_for 21 "元取ったよ！"
line=$(row 21)
[ "${line:66:6}" = "元取ったよ！" ] || fail "the celebration text is not at row 21, column 67: '$line'"
seq=$(ticks 9 24 19 "${LARGE[@]}")
played=$(sed -E 's/^(7 )+//' <<< "$seq")
[[ "$played" == "1 2 3 4 7 7"* ]] || fail "celebration ticks '$seq'"
row 21 | grep -qF "元取ったよ！" || fail "the celebration text went away"
T send-keys -t 0 -l T
seq=$(ticks 4 24 19 "${LARGE[@]}")
[[ "$(sed -E 's/^(7 )+//' <<< "$seq")" == "0 0"* ]] || fail "the dance after T: '$seq'"
T send-keys -t 0 -l Tt
seq=$(ticks 4 24 19 "${LARGE[@]}")
read -ra poses <<< "$seq"
next=$(((poses[0] + 1) % 7))
rest=$(sed -E "s/^(${poses[0]} )+//" <<< "$seq")
[[ "$rest" =~ ^$next\ $next(\ $(((next + 1) % 7)))?(\ |$) ]] || fail "T twice did not repeat the next pose once: '$seq'"
T send-keys -t 0 Escape
wait_exit 0
[ "$(sed -n 2p "$WORK/XUB.DAT")" = $'0000,0240\r' ] || fail "XUB.DAT holds '$(sed -n 2p "$WORK/XUB.DAT")'"

# The add-in layout: the small figure left of the table, and the shell's cursor stays put.
printf '1.11\r\n0000,0000\r\n' > "$WORK/XUB.DAT"
START_DELAY=0.5 start_xub 80 25 -P2
cursor=$(T display -p -t 0 '#{cursor_x},#{cursor_y}')
wait_for 21 "元取り！"
[[ "$(row 21)" == "   元取り！"* ]] || fail "the celebration text is not at row 21, column 4"
[[ "$(row 15)" == "   "[ｼほそよや]* ]] || fail "no word of the celebration at row 15, column 4"
T send-keys -t 0 Escape
wait_exit 0
[ "$(T display -p -t 0 '#{cursor_x},#{cursor_y}')" = "$cursor" ] ||
  fail "the add-in run moved the shell's cursor from $cursor to $(T display -p -t 0 '#{cursor_x},#{cursor_y}')"
[ "$(sed -n 2p "$WORK/XUB.DAT")" = $'0003,0240\r' ] || fail "XUB.DAT holds '$(sed -n 2p "$WORK/XUB.DAT")'"
echo "PASS tmux_figure"
