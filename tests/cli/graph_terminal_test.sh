#!/bin/sh
# The graphics screen in a real terminal (tmux, Braille): a long graph shows
# while it is drawn and ESC stops it without harm; a burst of arrow keys
# moves the cross-hair by every one of them; the text cursor is hidden on
# the picture, the help pages and the matrix editor's grid (shown on its edit
# line) and back on the text screen; sixel asked for in a tmux that drops it
# gives Braille. Skipped (status 0) where tmux is missing.
qk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null 2>&1 || { echo "graph terminal test skipped: no tmux"; exit 0; }
sock="qk-graph-$$"
dir=$(mktemp -d)
t() { tmux -L "$sock" "$@"; }
cleanup() { t kill-server >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT
fail() { echo "FAIL: graph terminal: $1"; t capture-pane -t g -p; exit 1; }
# Waits up to 5 s for the pane to show `text`.
wait_for() {
  for _ in $(seq 50); do
    t capture-pane -t g -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
}
cursor() { t display -p -t g '#{cursor_flag}'; }
t new-session -d -s g -x 80 -y 25 -c "$dir" "TERM=xterm-256color '$qk' --graphics braille; echo qk ended; sleep 10" ||
  { echo "graph terminal test skipped: tmux cannot start"; exit 0; }
wait_for "QK Calculator"

# A graph of some seconds: its axes show before it ends, ESC then stops it.
t send-keys -t g -l 'GRAPH(SUM(SIN(k*x)/k, k = 1 TO 100000), x)'
t send-keys -t g Enter
wait_for "-10"
[ "$(cursor)" = 0 ] || fail "the text cursor shows on the picture"
t send-keys -t g Escape
wait_for "Computing interrupted"
t send-keys -t g Space
wait_for "Last Graph in Memory"
t capture-pane -t g -p | grep -qF "qk ended" && fail "the program ended"
[ "$(cursor)" = 1 ] || fail "no text cursor back on the text screen"

# Four Rights, twelve Ups and a PgUp sent at once: 4 and 28 pixels.
t send-keys -t g C-y
t send-keys -t g -l 'GRAPH(x, x)'
t send-keys -t g Enter
wait_for "x = 0   y = 0"
t send-keys -t g Right Right Right Right Up Up Up Up Up Up Up Up Up Up Up Up PgUp
wait_for "x = 0.125   y = 1.1667"
t send-keys -t g Escape
wait_for "QK Calculator"
[ "$(cursor)" = 1 ] || fail "no text cursor after the graph"

t send-keys -t g C-y F1
wait_for "QK Help"
[ "$(cursor)" = 0 ] || fail "the text cursor shows on a help page"
t send-keys -t g Escape
wait_for "QK Calculator"
[ "$(cursor)" = 1 ] || fail "no text cursor after the help"

t send-keys -t g -l 'MEDIT(m)'
t send-keys -t g Enter
wait_for "MEDIT  M"
[ "$(cursor)" = 0 ] || fail "the text cursor shows on the matrix editor's grid"
t send-keys -t g Enter
wait_for "M[1,1] = 0"
sleep 0.2
[ "$(cursor)" = 1 ] || fail "no text cursor on the matrix editor's edit line"
t send-keys -t g Escape Escape
wait_for "QK Calculator"
[ "$(cursor)" = 1 ] || fail "no text cursor after the matrix editor"

# Sixel asked for inside a tmux that does not take it (before 3.4 none
# does): Braille instead of a blank picture.
if tmux -V | grep -Eq 'tmux ([12]\.|3\.[0-3])'; then
  t new-session -d -s s -x 80 -y 25 -c "$dir" "TERM=xterm-256color '$qk' --graphics sixel; echo qk ended; sleep 10"
  t kill-session -t g  # after the new one starts: the last session's end stops the server
  t rename-session -t s g
  wait_for "QK Calculator"
  t send-keys -t g -l 'GRAPH(x, x)'
  t send-keys -t g Enter
  wait_for "x = 0   y = 0"
  t send-keys -t g Escape
  wait_for "QK Calculator"
fi
exit 0
