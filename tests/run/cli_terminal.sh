# The help screens in a real terminal: the stream form with keys typed raw, and the
# console form of -P1; both give the terminal back as they found it.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
FAKE_TIME=none

start_xub 80 25 -H
wait_for 1 "Ver.1.11"
wait_for 19 "[1]～[9]=各ページへ"
T send-keys -t 0 Down
wait_for 1 "Page 1/"
wait_for 20 "[↑]=前へ,[↓]=次へ"
T send-keys -t 0 Up
wait_for 1 "Ver.1.11"
T send-keys -t 0 -l 8
wait_for 1 "Page 8/"
T send-keys -t 0 -l x
wait_for 1 "Ver.1.11"
T send-keys -t 0 -l x
wait_exit 0

# -P1: drawn on the console; RETURN on the error screen opens the pager, two keys leave.
start_xub 80 25 -P1 -Z
wait_for 1 "オプションエラー = -Z"
wait_for 20 "[RET]=ｵﾌﾟｼｮﾝの使用説明"
T send-keys -t 0 Enter
wait_for 1 "Ver.1.11"
T send-keys -t 0 -l 5
wait_for 1 "Page 5/9"
T send-keys -t 0 -l x
wait_for 1 "Ver.1.11"
T send-keys -t 0 -l x
wait_exit 1

# A file name shown on the terminal never sends its control bytes raw.
start_xub 80 25 -P0 "\$'bad\\x1b[7mname.tel'"
wait_for 1 "ファイルがないよ = bad^[[7mname.tel"
T send-keys -t 0 -l x
wait_exit 1
exit 0
