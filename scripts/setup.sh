#!/usr/bin/env bash
# Installs what Veltrane needs to build and test on Debian 12, when it is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev lld ccache pkg-config
    qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite libgl-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev libmodbus-dev
    # the serial device server the network-port tests put in front of the simulated drive
    ser2net
    # the certificates the TLS tests make for ser2net and the client
    openssl
    # the faces the windows' design fonts map to ("MS Sans Serif", "宋体")
    fonts-liberation fonts-noto-cjk
    # the user guide: its HTML (GitHub's Markdown, tables included) and its pictures' size
    cmark-gfm optipng
    # the translations: lupdate, lrelease and lconvert, and Qt's own texts in other languages
    qt6-l10n-tools qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi
