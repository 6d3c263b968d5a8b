#!/usr/bin/env bash
# Installs the Debian package as a user would, checks that both programs run
# from it, then removes it and checks that none of its files is left behind.
# It changes the machine's packages, so it runs on machines made for testing
# (the continuous integration's) and is not part of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

if dpkg-query -W -f='${Status}' kelvaro 2>/dev/null | grep -q "install ok installed"; then
  echo "The kelvaro package is installed already; this check would replace it." >&2
  exit 1
fi

deb=$(realpath "$(bash scripts/package.sh)")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt() { $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

apt install "$deb" >/dev/null
mapfile -t installed < <(dpkg -L kelvaro)

export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
printf 'from the package\n' >"$work/a.txt"
(cd "$work" && zip -q t.zip a.txt)
tarnwick-cli --dest "$work/out" "$work/t.zip"
cmp "$work/a.txt" "$work/out/a.txt"
man -w tarnwick-cli >/dev/null
# The program keeps its window open until it is closed; one that is still
# running after a few seconds has started with its resources found.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 Tarnwick "$work/t.zip" 2>/dev/null || status=$?
if [ "$status" -ne 124 ]; then
  echo "Tarnwick from the package ended at once (status $status)." >&2
  exit 1
fi
[ -f "$HOME/.local/share/Kelvaro/Activity Log.txt" ] || {
  echo "Tarnwick from the package wrote no activity log." >&2
  exit 1
}

apt remove --purge kelvaro >/dev/null
left=()
for path in "${installed[@]}"; do
  [ -f "$path" ] && left+=("$path")
done
if [ ${#left[@]} -ne 0 ]; then
  echo "Left behind after removal: ${left[*]}" >&2
  exit 1
fi
echo "The package installs, runs and removes cleanly."
