#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the target brings the
# reader program and the data files it needs beside it; no test or
# benchmark), and starts it on the embedded database. Arguments go to the
# program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh plumavex
exec ./build/bin/plumavex "$@"
