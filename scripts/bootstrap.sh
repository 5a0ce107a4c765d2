#!/usr/bin/env bash
# Installs, from Debian's packages, everything the build and the tests need. Packages that are
# already installed are skipped, so a second run takes a moment. Lists: scripts/packages/*.txt
# (one package a line; '#' starts a comment). Pass list names to install only those lists
# (e.g. "bootstrap.sh build"); with none, every list is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
if [ ${#lists[@]} -eq 0 ]; then
  for f in "$here"/packages/*.txt; do lists+=("$(basename "$f" .txt)"); done
fi
wanted=()
for l in "${lists[@]}"; do
  while read -r pkg; do
    pkg=${pkg%%#*}; pkg=$(echo "$pkg" | xargs)
    [ -n "$pkg" ] && wanted+=("$pkg")
  done < "$here/packages/$l.txt"
done
# Packages of the i386 architecture (name:i386) are wanted only on machines that run 32-bit
# programs; elsewhere they cannot run, and installing them there once broke 64-bit Wine.
native=() i386=()
for p in "${wanted[@]}"; do
  case "$p" in *:i386) i386+=("$p") ;; *) native+=("$p") ;; esac
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0

# install_missing PACKAGE...: installs those that are missing.
install_missing() {
  local p missing=()
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "bootstrap: all $# packages present"
    return
  fi
  echo "bootstrap: installing ${missing[*]}"
  if [ $updated -eq 0 ]; then
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -q
    updated=1
  fi
  $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
}

install_missing "${native[@]}"
[ ${#i386[@]} -gt 0 ] || exit 0
source "$here/lib.sh"
runs=0
vorlane_runs_32bit || runs=$?
case $runs in
  0)
    echo "bootstrap: this machine runs 32-bit programs: ${i386[*]} wanted"
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $SUDO dpkg --add-architecture i386
      updated=0
    fi
    install_missing "${i386[@]}" ;;
  1) echo "bootstrap: this machine runs no 32-bit programs: nothing of i386 installed (${i386[*]} skipped)" ;;
  *) exit 1 ;;
esac
