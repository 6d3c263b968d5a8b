#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need.
# Only what is missing is installed, so a prepared machine pays nothing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  zlib1g-dev libbz2-dev liblzma-dev libzstd-dev libisal-dev qt6-base-dev libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip libarchive-tools 7zip time xvfb xauth help2man desktop-file-utils dpkg-dev appstream
)

# A package whose triggers are still to run (another package run holds them
# back) is installed all the same.
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null |
    grep -Eq "install ok (installed|triggers-pending|triggers-awaited)" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# Another package run (an update in the background, another terminal) holds
# the package locks for a while: wait for it rather than fail. dpkg's own lock
# is waited for by apt; the lock of the package lists is retried here.
apt_waiting() {
  local attempt output
  for attempt in $(seq 1 120); do
    if output=$(DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1); then
      return 0
    fi
    if ! grep -Eq "Could not get lock|Unable to acquire|is another process using it" <<<"$output"; then
      echo "$output" >&2
      return 1
    fi
    [ "$attempt" -eq 1 ] && echo "Waiting for another package run to end..."
    sleep 5
  done
  echo "$output" >&2
  return 1
}

echo "Installing: ${missing[*]}"
apt_waiting update -qq
apt_waiting install -y -qq --no-install-recommends "${missing[@]}"
