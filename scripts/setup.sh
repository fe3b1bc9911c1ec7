#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Packages already installed are left alone; when all are, nothing is fetched,
# so a second run works without the network.
set -euo pipefail
SUDO=
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
export DEBIAN_FRONTEND=noninteractive
PACKAGES=(
  build-essential cmake pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  curl ca-certificates
  libmicrohttpd-dev wrk
  libsodium-dev libgumbo-dev faketime
  python3 python3-aiosmtpd sharutils uudeview macutils libpython3.11-testsuite ripmime
  dovecot-core dovecot-pop3d dovecot-imapd nginx
  chromium chromium-driver python3-selenium fonts-ipafont-gothic
)
MISSING=()
for package in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then MISSING+=("$package"); fi
done
if [ ${#MISSING[@]} -eq 0 ]; then exit 0; fi
echo "Installing: ${MISSING[*]}"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${MISSING[@]}"
