#!/bin/sh
# The terminal's conventions under tmux: a bracketed paste (paste-buffer -p)
# arrives whole as text in either window and nothing runs until Enter; a
# click (an SGR report) places the cursor; Ctrl-K and Alt-K reach tmux's
# buffer through OSC 52; the title names the work file; every mode is put
# back on exit. Skipped (status 0) where tmux is missing.
qk=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
command -v tmux >/dev/null 2>&1 || { echo "terminal conventions test skipped: no tmux"; exit 0; }
sock="qk-terminal-$$"
dir=$(mktemp -d)
t() { tmux -L "$sock" -f "$dir/tmux.conf" "$@"; }
cleanup() { t kill-server >/dev/null 2>&1; rm -rf "$dir"; }
trap cleanup EXIT
printf 'set -g set-clipboard on\nset -g default-terminal xterm-256color\n' > "$dir/tmux.conf"
fail() { echo "FAIL: terminal: $1"; t capture-pane -t q -p; exit 1; }
# Waits up to 5 s for the pane to show `text`.
wait_for() {
  for _ in $(seq 50); do
    t capture-pane -t q -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "never showed: $1"
}
shows() { t capture-pane -t q -p | grep -qF -- "$1"; }
paste() {
  printf '%s' "$1" > "$dir/paste"
  t load-buffer -b p "$dir/paste" && t paste-buffer -p -b p -t q
}
# cat -v runs after qk ends, so the modes it leaves can be read and a paste
# shows what the terminal sends for it.
t new-session -d -s q -x 80 -y 25 -c "$dir" "QK_GRAPHICS=braille '$qk' WORK.QK; cat -v" ||
  { echo "terminal conventions test skipped: tmux cannot start"; exit 0; }
wait_for "QK Calculator"
[ "$(t display -p -t q '#{pane_title}')" = "QK - WORK.QK" ] || fail "title is $(t display -p -t q '#{pane_title}')"
[ "$(t display -p -t q '#{mouse_sgr_flag}')" = 1 ] || fail "SGR mouse reporting not asked for"

# Calculator window: a slow line first, so that a poll while it computes
# would take the characters after it; nothing runs, every character is there.
paste "$(printf 'a = 2\nb = a*3\nc = b+1')"
wait_for "c = b+1"
shows "b = a*3" || fail "the second pasted line lost characters"
shows "ANS = 0" || fail "a pasted line ran before Enter"
t send-keys -t q Enter
wait_for "C = 1+B"
shows "A = 2" && fail "Enter ran more than the line under the cursor"

# Ctrl-K: the last result, as a batch run prints it; Alt-K: the line under the cursor.
t send-keys -t q C-k
for _ in $(seq 30); do [ "$(t show-buffer 2>/dev/null)" = "1+B" ] && break; sleep 0.1; done
[ "$(t show-buffer)" = "1+B" ] || fail "Ctrl-K copied '$(t show-buffer)'"
t send-keys -t q Up M-k
for _ in $(seq 30); do [ "$(t show-buffer 2>/dev/null)" = "c = b+1" ] && break; sleep 0.1; done
[ "$(t show-buffer)" = "c = b+1" ] || fail "Alt-K copied '$(t show-buffer)'"

# A matrix goes whole, in its brace form.
t send-keys -t q Down
paste '{1,2;3,4}'
wait_for "{1,2;3,4}"
t send-keys -t q Enter
wait_for "Push any key"
t send-keys -t q Escape C-k
for _ in $(seq 30); do [ "$(t show-buffer 2>/dev/null)" = "{1,2;3,4}" ] && break; sleep 0.1; done
[ "$(t show-buffer)" = "{1,2;3,4}" ] || fail "Ctrl-K copied '$(t show-buffer)' for a matrix"

# A click on row 6, column 5 (between "a =" and " 2") places the cursor there.
t send-keys -t q -l "$(printf '\033[<0;5;6M\033[<0;5;6m')"
t send-keys -t q X
wait_for "a =X 2"

# Subroutine window: indents as pasted, not growing with every line.
t send-keys -t q F10
wait_for "Subroutine"
paste "$(printf 'F(x) := x*2\n  G(x) := x+1\n    H(x) := 3')"
wait_for "H(x) := 3"
t capture-pane -t q -p | grep -q "^║  G(x) := x+1" || fail "the indent of a pasted line changed"
t capture-pane -t q -p | grep -q "^║    H(x) := 3" || fail "the indent grew with the pasted lines"

# Quit without saving: the modes are put back.
t send-keys -t q F10 C-q
wait_for "save your work"
t send-keys -t q n
for _ in $(seq 50); do shows "QK Calculator" || break; sleep 0.1; done
[ "$(t display -p -t q '#{mouse_sgr_flag}')" = 0 ] || fail "mouse reporting left on after the end"
[ "$(t display -p -t q '#{pane_title}')" != "QK - WORK.QK" ] || fail "title not restored"
paste "after"
sleep 0.3
shows "200~" && fail "bracketed paste left on after the end"
wait_for "after"

# QK.CFG can turn the mouse off.
mkdir "$dir/off" && printf 'mouse = off\n' > "$dir/off/QK.CFG"
t new-session -d -s q2 -x 80 -y 25 -c "$dir/off" "'$qk'"
for _ in $(seq 50); do t capture-pane -t q2 -p | grep -qF "QK Calculator" && break; sleep 0.1; done
[ "$(t display -p -t q2 '#{mouse_sgr_flag}')" = 0 ] || fail "mouse = off still asks for the mouse"
exit 0
