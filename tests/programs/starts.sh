#!/usr/bin/env bash
# Runs a program for two seconds: it passes when the program is still running then. The program
# runs from a folder of its own, so the settings and files beside the build's programs (a demo's
# scale, a shop's database) play no part.
set -u
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$1" "$folder/"
timeout 2 "$folder/$(basename "$1")"
status=$?
if [[ $status -eq 124 ]]; then exit 0; fi
echo "$1 ended by itself with status $status" >&2
exit 1
