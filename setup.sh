#!/bin/sh
# Installs what the build needs (Debian packages) and builds mura and mura_sp.
set -e
PACKAGES="cmake g++ make pkg-config libfmt-dev libgtest-dev libgmock-dev libcairo2-dev libx11-dev libxtst-dev xvfb fonts-dejavu-core ghostscript default-jdk-headless libjpeg62-turbo-dev poppler-utils xclip python3-pil cups-client python3 python3-ezdxf"
if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)"
