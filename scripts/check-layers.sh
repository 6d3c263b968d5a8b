#!/usr/bin/env bash
# Fails when an engine file includes a layer above its own, or anything of the
# program outside the engine and the platform layer. The layers, bottom to top:
layers=(records storage scan decoders salvage extraction)
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

status=0
while IFS= read -r file; do
  own=$(rank "$(cut -d/ -f2 <<<"$file")")
  if [ "$own" -lt 0 ]; then
    echo "$file: not inside a layer folder"; status=1; continue
  fi
  while IFS=: read -r line target; do
    case "$target" in
      engine/*)
        used=$(rank "$(cut -d/ -f2 <<<"$target")")
        if [ "$used" -lt 0 ] || [ "$used" -gt "$own" ]; then
          echo "$file:$line: includes $target, above its layer"; status=1
        fi ;;
      platform/*) ;;
      *) echo "$file:$line: includes $target, outside the engine"; status=1 ;;
    esac
  done < <(grep -n '^#include "' "$file" | sed -E 's/^([0-9]+):#include "([^"]+)".*/\1:\2/')
done < <(find engine -name '*.h' -o -name '*.cpp' | sort)
exit $status
