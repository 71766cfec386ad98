#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
# Quiet when everything is there; uses sudo when not run as root.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config ccache gzip
  libcurl4-openssl-dev libjq-dev nlohmann-json3-dev zlib1g-dev libgtest-dev
  python3 python3-pytest openssl ca-certificates git man-db curl jq
  bash-completion zsh fish
  clang libclang-rt-dev time
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == *"install ok installed"* ]] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
