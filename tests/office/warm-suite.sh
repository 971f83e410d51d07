#!/bin/sh
# Starts the office suite once with the settings folder the office tests share, so that
# they meet a suite whose first start (minutes on a loaded machine) is behind it.
# Exit 77 (skipped) when the suite is not installed.
profile="$1"
command -v soffice >/dev/null 2>&1 || exit 77
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
printf 'a,1\r\n' > "$work/warm.csv"
mkdir -p "$profile"
soffice --headless --norestore --nolockcheck "-env:UserInstallation=file://$profile" \
    --convert-to xlsx --outdir "$work/out" "$work/warm.csv"
test -s "$work/out/warm.xlsx"
