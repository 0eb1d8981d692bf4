#!/bin/sh
# Builds both programs and runs every unit test and command-file fixture of both.
set -e
./setup.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
./tools/check_devices.sh
