# F12 on the terminal presenter: the screen is written as xub-YYYYMMDD-HHMMSS.png in the current
# directory, the status line says where for about two seconds and then shows its own text again,
# the table untouched (in the narrow layout too); the picture is the screen's. When all 99 names
# of the second are taken, nothing is overwritten and the status line says so. Without the fonts
# the status line says so and the viewer goes on.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
TOOL=$(dirname "$XUB")/xub_pixel_tool
[ -x "$TOOL" ] || fail "xub_pixel_tool is not built beside xub"
cp "$SRC"/examples/*.TEL "$SRC"/examples/*.TXT "$WORK"/

FAKE_TIME=none start_xub 80 25 .
wait_for 24 "現在"
before=$(screen)
status_line=$(row 24)
T send-keys -t 0 F12
wait_for 24 "画面を保存しました: $WORK/xub-"
shot=$(ls "$WORK"/xub-*.png 2>/dev/null)
[ "$(wc -w <<< "$shot")" = 1 ] || fail "not one picture: '$shot'"
[[ "$(basename "$shot")" =~ ^xub-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "picture name $(basename "$shot")"
row 24 | grep -qF "$(basename "$shot")" || fail "the status line does not name the file"
# Everything but the status line stands as it was.
d=$(diff <(sed -n 1,23p <<< "$before") <(screen | sed -n 1,23p)) || fail "the table changed: $d"
# The message goes after about two seconds.
for ((i = 0; i < 40; i++)); do
  [ "$(row 24 | cut -c1-30)" = "$(cut -c1-30 <<< "$status_line")" ] && break
  sleep 0.1
done
[ "$(row 24 | cut -c1-30)" = "$(cut -c1-30 <<< "$status_line")" ] || fail "the message stayed: '$(row 24)'"
# The picture is that of the viewer, status line without the message.
(cd "$WORK" && mkdir ref && cp ./*.TEL ./*.TXT ref/ && cd ref && "$XUB" --png="$WORK/ref.png" . </dev/null) || fail "--png"
"$TOOL" compare "$shot" "$WORK/ref.png" 0 0 640 352 || fail "the picture is not the screen's"
# A second F12 in the same second does not overwrite the first.
T send-keys -t 0 F12 F12
for ((i = 0; i < 30; i++)); do [ "$(ls "$WORK"/xub-*.png | wc -l)" -ge 3 ] && break; sleep 0.1; done
[ "$(ls "$WORK"/xub-*.png | wc -l)" -ge 3 ] || fail "three F12 did not give three pictures: $(ls "$WORK"/xub-*.png)"
T send-keys -t 0 Escape
wait_exit 0

# The narrow layout: the message stands on the empty row below the table, which stays whole.
rm -f "$WORK"/xub-*.png
FAKE_TIME=none start_xub 80 25 -P2 .
wait_for 23 "今月予想"
before=$(screen)
T send-keys -t 0 F12
wait_for 24 "画面を保存しました: $WORK/xub-"
d=$(diff <(sed -n 1,23p <<< "$before") <(screen | sed -n 1,23p)) || fail "-P2: the table changed: $d"
T send-keys -t 0 Escape
wait_exit 0

# Every name of the second taken (the clock starts at 12:34:56; the names of the next quarter
# minute are taken too): nothing is overwritten, and the status line says so.
rm -f "$WORK"/xub-*.png
for ((s = 0; s < 16; s++)); do
  base=xub-$(date -d "2026-12-20 12:34:56 $s seconds" +%Y%m%d-%H%M%S)
  printf taken > "$WORK/$base.png"
  for ((n = 2; n <= 99; n++)); do printf taken > "$WORK/$base-$n.png"; done
done
start_xub 80 25 .
wait_for 24 "現在"
T send-keys -t 0 F12
wait_for 24 "画面を保存できません: 空いた名前がありません (xub-20261220-1234"
for f in "$WORK"/xub-*.png; do [ "$(cat "$f")" = taken ] || fail "F12 overwrote $(basename "$f")"; done
[ "$(ls "$WORK"/xub-*.png | wc -l)" = 1584 ] || fail "F12 with no name free wrote a file"
T send-keys -t 0 Escape
wait_exit 0

# Without the fonts: the reason on the status line, no file, and the viewer goes on.
rm -f "$WORK"/xub-*.png
{
  echo "cd '$WORK' || exit 1"
  echo "export LANG=C.UTF-8 XUB_FONT_DIR='$WORK/none'"
  echo "'$XUB' .; echo \$? > exit.txt; sleep 600"
} > "$WORK/nofont.sh"
rm -f "$WORK/exit.txt"
new_session 80 25 "$WORK/nofont.sh"
wait_for 24 "現在"
T send-keys -t 0 F12
wait_for 24 "画面を保存できません: フォント shnm8x16r がありません"
ls "$WORK"/xub-*.png >/dev/null 2>&1 && fail "a picture was written without fonts"
T send-keys -t 0 Down
sleep 0.3
T send-keys -t 0 Escape
for ((i = 0; i < 50; i++)); do [ -s "$WORK/exit.txt" ] && break; sleep 0.1; done
[ "$(cat "$WORK/exit.txt" 2>/dev/null)" = 0 ] || fail "the viewer did not end with status 0 after the failed snapshot"
echo "5 passed, 0 failed"
