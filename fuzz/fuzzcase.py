"""What the script fuzzers share: one case run as a whole process in a
folder of its own, judged by its exit status and the sanitizers' marks, and
a failing case kept for replay."""
import os
import subprocess
import sys
import tempfile

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer", "BUG")


def run_case(file_name, text, args, timeout, statuses=(0,)):
    """Writes `text` to `file_name` in a new folder and runs args(path) there.
    Returns why the case failed (None when it did not) and what it printed."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, file_name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        try:
            r = subprocess.run(args(path), cwd=work, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return "timeout", ""
        out = r.stdout.decode("utf-8", "replace") + r.stderr.decode("utf-8", "replace")
        if r.returncode not in statuses:
            return "exit status %d" % r.returncode, out
        return next((m for m in SANITIZER_MARKS if m in out), None), out


def keep_failure(out_dir, name, text, why, out, replay=""):
    """Keeps the failing input as out_dir/name and reports it on standard error."""
    os.makedirs(out_dir, exist_ok=True)
    kept = os.path.join(out_dir, name)
    with open(kept, "w", encoding="utf-8") as f:
        f.write(text)
    print("FAIL (%s): %s%s\n%s" % (why, kept, replay, out[-2000:]), file=sys.stderr)
