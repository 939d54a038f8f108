#!/usr/bin/env bash
# Installs what building, testing and running selvix needs on Debian 12:
# CMake, GoogleTest, MinGW-w64, NSIS (for the installer), wixl and msitools
# (for the MSI), osslsigncode and OpenSSL (for signing the release and its
# test), 32-bit Wine (with the i386 architecture added), Xvfb and the few X
# tools the scripts use.
# Installs only what is missing. Where the kernel refuses 32-bit programs,
# 32-bit Wine is made to run through user-mode QEMU (i386-emulation.sh).
set -euo pipefail

SUDO=()
if [ "$(id -u)" -ne 0 ]; then SUDO=(sudo); fi

packages=(
  cmake g++ make libgtest-dev python3
  g++-mingw-w64-i686 binutils-mingw-w64-i686 nsis osslsigncode openssl wixl msitools
  wine wine32:i386 fonts-wine
  xvfb xauth x11-utils xdotool imagemagick
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${SUDO[@]}" dpkg --add-architecture i386
  fi
  "${SUDO[@]}" apt-get update -q
  # env inside sudo: sudo would drop a variable set in front of it.
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

bash "$(dirname "$0")/i386-emulation.sh"
