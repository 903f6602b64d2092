#!/bin/sh
# A terminal made smaller than 80 x 25 while qk runs: the message shows
# centred, keys typed meanwhile are dropped, and the screen comes back whole
# once it fits. Run under tmux; skipped (status 0) where tmux is missing.
qk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null 2>&1 || { echo "resize test skipped: no tmux"; exit 0; }
sock="qk-resize-$$"
dir=$(mktemp -d)
t() { tmux -L "$sock" "$@"; }
cleanup() { t kill-server >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT
# Waits up to 5 s for the pane to show `text`.
wait_for() {
  for _ in $(seq 50); do
    t capture-pane -t r -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "FAIL: resize: never showed: $1"; t capture-pane -t r -p; exit 1
}
t new-session -d -s r -x 90 -y 30 -c "$dir" "'$qk'" || { echo "resize test skipped: tmux cannot start"; exit 0; }
wait_for "QK Calculator"
t send-keys -t r '1+1' Enter
wait_for "ANS = 2"
t resize-window -t r -x 60 -y 20
wait_for "QK needs a terminal of at least 80 x 25 characters"
wait_for "(this one is 60 x 20)"
t send-keys -t r '7*7' Enter
sleep 0.3
t resize-window -t r -x 90 -y 30
wait_for "QK Calculator"
wait_for "Last Graph Not Saved"
if t capture-pane -t r -p | grep -qF "7*7"; then
  echo "FAIL: resize: a key typed while the terminal was too small was taken"; exit 1
fi
t capture-pane -t r -p | grep -qF "ANS = 2" || { echo "FAIL: resize: the panel was not drawn again"; exit 1; }
exit 0
