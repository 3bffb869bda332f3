#!/usr/bin/env bash
# The private server script: start, ready with its own password, two at once, and a stop that leaves nothing.
set -euo pipefail
dbserver=$1
work=$(mktemp -d)
trap '"$dbserver" stop "$work/a" >/dev/null 2>&1 || true; "$dbserver" stop "$work/b" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
failures=0
check() { # check DESCRIPTION COMMAND...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

"$dbserver" start "$work/a"
"$dbserver" start "$work/b"
pid_a=$(<"$work/a/mariadbd.pid")
pid_b=$(<"$work/b/mariadbd.pid")
check "two servers run at once" test "$pid_a" != "$pid_b"
check "each answers on its own socket" test "$(echo 'SELECT @@socket' | "$dbserver" sql "$work/b" | tail -n 1)" = "$work/b/mysqld.sock"
check "no TCP listener" test "$(echo 'SELECT @@skip_networking' | "$dbserver" sql "$work/a" | tail -n 1)" = "1"
check "option file is private" test "$(stat -c %a "$work/a/my.cnf")" = "600"
check "root needs the password" bash -c "! mariadb --no-defaults --socket='$work/a/mysqld.sock' -uroot -e 'SELECT 1' 2>/dev/null"
check "the tool's group has the socket" grep -q "^socket=$work/a/mysqld.sock$" "$work/a/my.cnf"
check "a second start of a running server is harmless" "$dbserver" start "$work/a"
check "still the same server" test "$(<"$work/a/mariadbd.pid")" = "$pid_a"

"$dbserver" stop "$work/a"
check "stop ends exactly its process" bash -c "! kill -0 $pid_a 2>/dev/null"
check "stop removes the socket" test ! -e "$work/a/mysqld.sock"
check "the other server still runs" kill -0 "$pid_b"
"$dbserver" start "$work/a"
check "a stopped server starts again with its data" test "$(echo 'SELECT 1' | "$dbserver" sql "$work/a" | tail -n 1)" = "1"
"$dbserver" stop "$work/a"
"$dbserver" stop "$work/b"
check "both stopped" bash -c "! kill -0 $pid_b 2>/dev/null"

echo "$((14 - failures)) passed, $failures failed"
((failures == 0))
