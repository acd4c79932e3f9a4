#!/usr/bin/env bash
# Runs a program for two seconds: it passes when the program is still running then.
set -u
timeout 2 "$1"
status=$?
if [[ $status -eq 124 ]]; then exit 0; fi
echo "$1 ended by itself with status $status" >&2
exit 1
