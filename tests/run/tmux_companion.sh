# RETURN in the viewer runs DAZERA from PATH with the terminal handed over: the companion sees
# its name as argument 0, the terminal's own modes and the normal screen, can read what is
# typed; afterwards the viewer is drawn again where it was. Without a runnable DAZERA a red
# message waits for a key that is then not taken as a command.
set -u
XUB=$1
SRC=$2
. "$SRC/tests/run/tmux_common.inc"
make_long_log

label() { local i=$(($1 + 6)); printf '%04d.%02d' $((2024 + i / 12)) $((i % 12 + 1)); }
# wait_file FILE: waits until FILE exists and is not empty.
wait_file() {
  for ((i = 0; i < 50; i++)); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$(basename "$1") was never written"
}
# wait_screen TEXT: waits until TEXT is anywhere on the screen.
wait_screen() {
  for ((i = 0; i < 50; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "the screen never showed '$1'"
}

# The companion: records its argument list and signal state in dazera.args, then runs the
# case's dazera.sh (a script cannot see its own argument 0).
cat > "$WORK/probe.c" <<'EOF'
#include <stdio.h>
#include <string.h>
#include <unistd.h>
int main(int argc, char** argv) {
    FILE* f = fopen("dazera.args", "w");
    fprintf(f, "argv0=%s\nargc=%d\n", argv[0], argc - 1);
    FILE* s = fopen("/proc/self/status", "r");
    char line[256];
    while (fgets(line, sizeof line, s))
        if (strncmp(line, "SigBlk:", 7) == 0 || strncmp(line, "SigIgn:", 7) == 0) fputs(line, f);
    fclose(f);
    execl("/bin/sh", "sh", "dazera.sh", (char*)0);
    return 127;
}
EOF
CC=$(command -v cc || command -v gcc || command -v c++ || command -v g++) || fail "no C compiler"
"$CC" -x c -o "$WORK/probe" "$WORK/probe.c" || fail "the probe does not build"
mkdir -p "$WORK/bin" "$WORK/empty" "$WORK/noexec" "$WORK/dir/DAZERA" "$WORK/lower" "$WORK/bad"
cp "$WORK/probe" "$WORK/bin/DAZERA"
cp "$WORK/probe" "$WORK/lower/dazera"
printf '#!/bin/sh\necho never\n' > "$WORK/noexec/DAZERA"
chmod 644 "$WORK/noexec/DAZERA"
printf '#!/nonexistent/sh\n' > "$WORK/bad/DAZERA"
chmod 755 "$WORK/bad/DAZERA" "$WORK/dir/DAZERA"
SYS=/usr/bin:/bin

# Companions that run. Case: name, PATH before the system's, what dazera.sh does. The
# interrupt runs xub without faketime, whose wrapper process Ctrl-C would end.
records='stty -a > dazera.stty
tmux display -p "#{alternate_on}" > dazera.alt'
reads='printf "DAZERA> "
read line
echo "$line" > dazera.line'
full='tput smcup; tput clear; printf "FULL SCREEN"
stty raw -echo
dd bs=1 count=1 of=dazera.key 2>/dev/null'
run_cases=(
  records "$WORK/dir:$WORK/noexec:$WORK/bin" "$records"
  reads "$WORK/bin" "$reads"
  full "$WORK/bin" "$full"
  interrupt "$WORK/bin" "$reads"
)
for ((c = 0; c < ${#run_cases[@]}; c += 3)); do
  name=${run_cases[c]}
  printf '%s\n' "${run_cases[c + 2]}" > "$WORK/dazera.sh"
  rm -f "$WORK"/dazera.{args,stty,alt,line,key}
  fake=${FAKE_TIME:-}
  [ "$name" = interrupt ] && fake=none
  XUB_PATH="${run_cases[c + 1]}:$SYS" FAKE_TIME=$fake start_xub 80 25
  wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
  T send-keys -t 0 w
  wait_for 2 " $(label 0) "
  T send-keys -t 0 Enter
  wait_file "$WORK/dazera.args"
  grep -qx 'argv0=DAZERA' "$WORK/dazera.args" || fail "$name: argument 0: $(cat "$WORK/dazera.args")"
  grep -qx 'argc=0' "$WORK/dazera.args" || fail "$name: arguments: $(cat "$WORK/dazera.args")"
  grep -Eqx 'SigBlk:\s+0+' "$WORK/dazera.args" || fail "$name: signals blocked: $(cat "$WORK/dazera.args")"
  grep -Eqx 'SigIgn:\s+0+' "$WORK/dazera.args" || fail "$name: signals ignored: $(cat "$WORK/dazera.args")"
  case $name in
    records)
      wait_file "$WORK/dazera.alt"
      cmp -s <(tail -n +2 "$WORK/stty.before") <(tail -n +2 "$WORK/dazera.stty") ||
        fail "DAZERA got other terminal modes: $(diff "$WORK/stty.before" "$WORK/dazera.stty")"
      [ "$(cat "$WORK/dazera.alt")" = 0 ] || fail "DAZERA ran on the alternate screen"
      ;;
    reads)
      wait_screen "DAZERA>"
      T send-keys -t 0 -l "hello world"
      wait_screen "DAZERA> hello world"  # echoed as typed
      T send-keys -t 0 Enter
      wait_file "$WORK/dazera.line"
      [ "$(cat "$WORK/dazera.line")" = "hello world" ] || fail "DAZERA read '$(cat "$WORK/dazera.line")'"
      ;;
    full)
      wait_screen "FULL SCREEN"
      T send-keys -t 0 -l x
      wait_file "$WORK/dazera.key"
      [ "$(cat "$WORK/dazera.key")" = x ] || fail "DAZERA read '$(cat "$WORK/dazera.key")'"
      ;;
    interrupt)
      # Ctrl-C ends the companion, not the viewer.
      wait_screen "DAZERA>"
      T send-keys -t 0 C-c
      ;;
  esac
  # The viewer is drawn again at the month it showed, and keys work.
  wait_for 2 " $(label 0) "
  wait_for 13 " $(label 11) "
  wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
  [ "$fake" = none ] || wait_for 24 "照れ時間まであと"
  T send-keys -t 0 j
  wait_for 2 " $(label 1) "
  [ -e "$WORK/exit.txt" ] && fail "$name: xub ended"
  T send-keys -t 0 Escape
  wait_exit 0
done
[ -e "$WORK/dazera.line" ] && fail "the interrupted DAZERA went on reading"

# SIGTERM or SIGHUP to xub while DAZERA has the terminal (and has made it raw): both end, and
# the terminal is as it was found.
printf '%s\n' 'echo $$ > dazera.pid' 'stty raw -echo' 'printf "DAZERA> "' 'read line' > "$WORK/dazera.sh"
for sig in TERM HUP; do
  rm -f "$WORK/dazera.pid"
  XUB_PATH="$WORK/bin:$SYS" FAKE_TIME=none start_xub 80 25
  wait_for 24 "ﾃﾚﾎｰﾀﾞｲ1800"
  T send-keys -t 0 Enter
  wait_screen "DAZERA>"
  kill -s "$sig" "$(cat "$WORK/xub.pid")"
  wait_exit $((128 + $(kill -l "$sig")))
  kill -0 "$(cat "$WORK/dazera.pid")" 2>/dev/null && fail "DAZERA still runs after SIG$sig"
done

# No runnable DAZERA. Case: name, PATH before the system's.
missing_cases=(
  none "$WORK/empty"
  not-executable "$WORK/noexec"
  directory "$WORK/dir"
  lower-case "$WORK/lower"
  cannot-start "$WORK/bad"
)
for ((c = 0; c < ${#missing_cases[@]}; c += 2)); do
  name=${missing_cases[c]}
  rm -f "$WORK/dazera.args"
  XUB_PATH="${missing_cases[c + 1]}:$SYS" start_xub 80 25
  wait_for 24 "照れ時間まであと"
  T send-keys -t 0 k
  wait_for 2 " $(label 17) "
  T send-keys -t 0 Enter
  wait_for 14 "DAZERA が見つかりません (HIT ANY KEY)"
  [[ "$(row 14)" == "== DAZERA が見つかりません (HIT ANY KEY) ="* ]] || fail "$name: message not at column 3: $(row 14)"
  T capture-pane -p -e -t 0 | sed -n 14p | grep -qE $'\e\\[(31|91|38;5;[0-9]+)m ?DAZERA' || fail "$name: message not red"
  # The next key takes the message away and is no command (j would scroll down).
  T send-keys -t 0 j
  wait_for 14 "=========================================="
  sleep 0.3
  row 2 | grep -qF " $(label 17) " || fail "$name: the key that closed the message scrolled"
  T send-keys -t 0 j
  wait_for 2 " $(label 18) "
  T send-keys -t 0 Escape
  wait_exit 0
  [ -e "$WORK/dazera.args" ] && fail "$name: a program ran"
done
echo "PASS tmux_companion"
