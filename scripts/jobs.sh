#!/usr/bin/env bash
# Prints how many compile jobs this machine can take: the CPU quota when a cgroup sets one,
# otherwise the processor count.
set -euo pipefail
jobs=$(nproc)
if [ -r /sys/fs/cgroup/cpu.max ]; then
  read -r quota period < /sys/fs/cgroup/cpu.max || true
  if [ "${quota:-max}" != "max" ] && [ -n "${period:-}" ] && [ "$period" -gt 0 ]; then
    q=$(( (quota + period - 1) / period ))
    if [ "$q" -ge 1 ] && [ "$q" -lt "$jobs" ]; then jobs=$q; fi
  fi
fi
if [ "$jobs" -gt 8 ]; then jobs=8; fi
echo "$jobs"
