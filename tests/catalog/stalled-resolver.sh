#!/usr/bin/env bash
# Runs a program in network and mount namespaces of its own, where the only name server is an address on
# the loopback interface that nothing answers from unless the program listens there itself (10.77.0.53).
# Nothing outside the namespaces changes: /etc/resolv.conf is replaced by a bind mount that only they see.
# Needs root (CI runs as root); elsewhere the test is skipped (exit 77).
set -euo pipefail
if [[ $(id -u) -ne 0 ]] || ! command -v ip >/dev/null; then
  echo "stalled-resolver: needs root and ip (iproute2); skipped"
  exit 77
fi
resolv=$(mktemp)
trap 'rm -f "$resolv"' EXIT
printf 'nameserver 10.77.0.53\noptions timeout:5 attempts:3\n' >"$resolv"
unshare --net --mount -- bash -euc '
  mount --bind "$1" /etc/resolv.conf
  ip link set lo up
  ip addr add 10.77.0.53/32 dev lo
  shift
  exec "$@"
' stalled-resolver "$resolv" "$@"
